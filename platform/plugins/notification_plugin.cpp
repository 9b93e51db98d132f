/*
 * Shows desktop notifications for pages through the Notifier it is given, and answers the
 * permission commands with fixed values. The notify command checks its arguments first and then
 * posts the call to the task pool, where the reply is sent once the notifier returns. The notifier
 * must therefore be callable from a pool thread.
 */
#include "notification_plugin.h"

#include "../core/commands.h"

namespace quorvel::platform::plugins {

Plugin notification_plugin(Notifier notify)
{
    Plugin plugin { .name = "notification" };
    plugin.commands["is_permission_granted"] = [](Application&, Invocation const&, Reply reply) { reply(Json(true)); };
    plugin.commands["request_permission"] = [](Application&, Invocation const&, Reply reply) { reply(Json("granted")); };
    plugin.commands["permission_state"] = [](Application&, Invocation const&, Reply reply) { reply(Json("granted")); };
    plugin.commands["notify"] = [notify = std::move(notify)](Application& app, Invocation const& invocation, Reply reply) {
        auto options = argument<Json>(invocation, "options");
        if (!options)
            return reply(std::unexpected(options.error()));
        if (!options->is_object())
            return reply(std::unexpected(invalid_argument(invocation.command, "options", "expected an object")));
        // Presents the options object as an argument list of its own, so the usual argument
        // helpers can read its fields.
        Invocation fields { .window_label = invocation.window_label, .command = invocation.command, .args = *options };
        auto title = argument<std::string>(fields, "title");
        auto body = optional_argument<std::string>(fields, "body");
        // If both are wrong, the title's error is the one reported. A missing body is no error and
        // becomes an empty string.
        if (!title || !body)
            return reply(std::unexpected(!title ? title.error() : body.error()));
        // The notification service is a bus call away: not on the main thread.
        app.task_pool().post([notify, title = *title, body = body->value_or(""), reply = std::move(reply)] {
            auto shown = notify(title, body);
            if (!shown)
                return reply(std::unexpected(shown.error()));
            reply(Json());
        });
    };
    return plugin;
}

}
