#include "main.h"

#include "platform/plugins/process_plugin.h"

int main(int, char** argv)
{
    int status = quorvel::main();
    if (auto exit = quorvel::platform::plugins::requested_exit()) {
        if (exit->relaunch)
            quorvel::platform::plugins::relaunch_self(argv);
        return exit->code;
    }
    return status;
}
