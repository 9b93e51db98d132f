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

void request(Application& app, ExitRequest exit)
{
    {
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

Plugin process_plugin()
{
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
    // The running program's own file, even when it was started through a link or a relative path.
    execv("/proc/self/exe", argv);
    std::fprintf(stderr, "Failed to relaunch: %s\n", std::strerror(errno));
}

}
