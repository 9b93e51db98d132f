#include "global_shortcut_plugin.h"

#include "../core/commands.h"
#include "global_shortcut.h"

#include <vector>

namespace quorvel::platform::plugins {

namespace {

std::expected<std::vector<std::string>, std::string> accelerators_of(Invocation const& invocation)
{
    auto list = argument<Json>(invocation, "shortcuts");
    if (!list)
        return std::unexpected(list.error());
    if (!list->is_array())
        return std::unexpected(invalid_argument(invocation.command, "shortcuts", "expected a list of strings"));
    std::vector<std::string> accelerators;
    for (auto const& item : *list) {
        if (!item.is_string())
            return std::unexpected(invalid_argument(invocation.command, "shortcuts", "expected a list of strings"));
        accelerators.push_back(item.get<std::string>());
    }
    return accelerators;
}

}

Plugin global_shortcut_plugin()
{
    Plugin plugin { .name = "global-shortcut" };
    plugin.commands["register"] = [](Application& app, Invocation const& invocation, Reply reply) {
        auto accelerators = accelerators_of(invocation);
        if (!accelerators)
            return reply(std::unexpected(accelerators.error()));
        auto handler = argument<std::string>(invocation, "handler");
        if (!handler)
            return reply(std::unexpected(handler.error()));
        static int next_id = 1;
        std::vector<std::string> done;
        for (auto const& accelerator : *accelerators) {
            int id = next_id++;
            auto registered = global_shortcut::register_shortcut(accelerator,
                [&app, label = invocation.window_label, event = *handler, id](std::string const& shortcut, global_shortcut::ShortcutState state) {
                    app.emit_to(label, event,
                        Json { { "shortcut", shortcut }, { "id", id }, { "state", std::string(global_shortcut::state_name(state)) } });
                });
            if (!registered) {
                // All or nothing: what this call registered before the failure is released.
                for (auto const& earlier : done)
                    (void)global_shortcut::unregister_shortcut(earlier);
                return reply(std::unexpected(registered.error()));
            }
            done.push_back(accelerator);
        }
        reply(Json());
    };
    plugin.commands["unregister"] = [](Application&, Invocation const& invocation, Reply reply) {
        auto accelerators = accelerators_of(invocation);
        if (!accelerators)
            return reply(std::unexpected(accelerators.error()));
        for (auto const& accelerator : *accelerators) {
            if (auto removed = global_shortcut::unregister_shortcut(accelerator); !removed)
                return reply(std::unexpected(removed.error()));
        }
        reply(Json());
    };
    plugin.commands["is_registered"] = [](Application&, Invocation const& invocation, Reply reply) {
        auto accelerator = argument<std::string>(invocation, "shortcut");
        if (!accelerator)
            return reply(std::unexpected(accelerator.error()));
        reply(Json(global_shortcut::is_registered(*accelerator)));
    };
    return plugin;
}

}
