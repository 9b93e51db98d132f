/*
 * Ends or restarts the program when a page asks. The commands record an ExitRequest and quit the
 * event loop; the request can then be read with requested_exit, and relaunch_self performs a
 * restart. One mutex guards the request and the remembered path.
 */
#include "process_plugin.h"

#include "../core/commands.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace quorvel::platform::plugins {

namespace {

std::mutex s_mutex;
std::optional<ExitRequest> s_request;
std::filesystem::path s_program;

void request(Application& app, ExitRequest exit)
{
    {
        // The lock ends with this block, before quit: the mutex is not recursive, so code run by
        // quit could not call requested_exit under it.
        std::lock_guard lock(s_mutex);
        s_request = exit;
    }
    app.quit();
}

}

std::optional<ExitRequest> requested_exit()
{
    std::lock_guard lock(s_mutex);
    return s_request;
}

void remember_program(std::filesystem::path program)
{
    std::lock_guard lock(s_mutex);
    s_program = std::move(program);
}

std::filesystem::path remembered_program()
{
    std::lock_guard lock(s_mutex);
    return s_program;
}

Plugin process_plugin()
{
    // A path remembered earlier is kept. If the link cannot be read, the path stays empty and
    // relaunch_self uses its fallback.
    if (remembered_program().empty()) {
        std::error_code error;
        auto program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error)
            remember_program(program);
    }
    Plugin plugin { .name = "process" };
    plugin.commands["restart"] = [](Application& app, Invocation const&, Reply reply) {
        reply(Json());
        request(app, { .code = 0, .relaunch = true });
    };
    plugin.commands["exit"] = [](Application& app, Invocation const& invocation, Reply reply) {
        auto code = optional_argument<int>(invocation, "code");
        if (!code)
            return reply(std::unexpected(code.error()));
        reply(Json());
        request(app, { .code = code->value_or(0), .relaunch = false });
    };
    return plugin;
}

void relaunch_self(char** argv)
{
    // The program's own file, even when it was started through a link or a
    // relative path; by its name, so that an update's new file is the one started.
    auto program = remembered_program();
    if (!program.empty() && ::access(program.c_str(), X_OK) == 0)
        execv(program.c_str(), argv);
    // execv returns only on failure, so this runs when the remembered path is empty, not
    // executable or could not be started.
    execv("/proc/self/exe", argv);
    std::fprintf(stderr, "Failed to relaunch: %s\n", std::strerror(errno));
}

}
