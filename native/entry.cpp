#include "main.h"

int main() { return quorvel::main(); }
