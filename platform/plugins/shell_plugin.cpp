/*
 * Gives pages one command, "open", which passes the address in "path" to an Opener and replies
 * with its outcome.
 */
#include "shell_plugin.h"

#include "../core/commands.h"
#include "opener.h"

namespace quorvel::platform::plugins {

Plugin shell_plugin(Opener open)
{
    // Calling an empty std::function would throw, so the default argument is replaced here. The
    // address check is part of open_url, not of the command below.
    if (!open)
        open = open_url;
    Plugin plugin { .name = "shell" };
    plugin.commands["open"] = [open = std::move(open)](Application&, Invocation const& invocation, Reply reply) {
        auto path = argument<std::string>(invocation, "path");
        if (!path)
            return reply(std::unexpected(path.error()));
        // Choosing the program that opens the address would let a page start any program.
        if (auto with = optional_argument<Json>(invocation, "with"); with && *with)
            return reply(std::unexpected(invalid_argument(invocation.command, "with", "only the default handler opens addresses")));
        auto opened = open(*path);
        if (!opened)
            return reply(std::unexpected(opened.error()));
        reply(Json());
    };
    return plugin;
}

}
