/*
 * Runs the program, then lets an exit requested through the process plugin replace its status,
 * relaunching first if asked.
 */
#include "main.h"

#include "platform/plugins/process_plugin.h"

int main(int argc, char** argv)
{
    int status = quorvel::main(std::vector<std::string>(argv, argv + argc));
    if (auto exit = quorvel::platform::plugins::requested_exit()) {
        if (exit->relaunch)
            quorvel::platform::plugins::relaunch_self(argv);
        return exit->code;
    }
    return status;
}
