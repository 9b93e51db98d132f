// Every plugin command, called from each of the three windows and from labels
// the lists do not name, through the program's real plugins: allowed or
// refused exactly as the expected table says. The table
// (config/tests/permission_table.json) is written by hand from the permission
// lists as designed, not from the code's lists, so a wrong grant shows here.
#include "config/permission_lists.h"
#include "main.h"
#include "platform/core/builtin_plugins.h"
#include "platform/core/commands.h"
#include "platform/headless/headless_application.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

using namespace quorvel;
using platform::Json;

namespace {

// The granted commands that have no handler on Linux, by group: they answer
// "Command <name> not found" (the README lists them).
std::map<std::string, std::set<std::string>> const& unhandled()
{
    static std::map<std::string, std::set<std::string>> const groups {
        { "app", { "bundle_type", "register_listener", "remove_listener" } },
        // The page-side bridge keeps the listeners itself.
        { "event", { "listen", "unlisten" } },
        { "image", { "new", "from_bytes", "from_path", "rgba", "size" } },
        { "menu", { "new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup", "create_default", "set_as_app_menu",
                      "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp",
                      "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon" } },
        { "notification", { "register_action_types", "register_listener", "cancel", "get_pending", "remove_active", "get_active",
                              "check_permissions", "show", "batch", "list_channels", "delete_channel", "create_channel" } },
        { "path", { "resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute" } },
        { "resources", { "close" } },
        { "tray", { "new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible", "set_temp_dir_path",
                      "set_icon_as_template", "set_show_menu_on_left_click" } },
        { "webview", { "get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools" } },
        { "window", { "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable",
                        "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "theme", "title" } },
    };
    return groups;
}

}

Json expected_table()
{
    std::ifstream file(QUORVEL_SOURCE_DIR "/config/tests/permission_table.json");
    return Json::parse(file, nullptr, false);
}

TEST(CatalogueWalk, EveryCommandIsAllowedOrRefusedAsTheExpectedTableSays)
{
    auto lists = config::permission_list();
    ASSERT_TRUE(lists) << lists.error();
    auto table = expected_table();
    ASSERT_TRUE(table.is_object() && table["commands"].is_object()) << "config/tests/permission_table.json does not read";

    // The code's catalogue holds nothing the table does not decide.
    std::size_t commands = 0;
    std::size_t allowed_count = 0;
    for (auto const& group : config::permission_catalogue()) {
        for (auto command : group.commands) {
            ++commands;
            auto key = "plugin:" + std::string(group.key) + "|" + std::string(command);
            allowed_count += lists->allowed.contains(key);
            EXPECT_TRUE(table["commands"].contains(key)) << key << " is in the catalogue but not in the expected table";
        }
    }
    EXPECT_EQ(commands, 195u);
    EXPECT_EQ(allowed_count, 121u);
    EXPECT_EQ(commands - allowed_count, 74u);

    std::vector<std::string> const windows { "main", "quick-add", "focus-bar" };
    std::map<std::string, std::set<std::string>> not_found;
    for (auto const& [key, answers] : table["commands"].items()) {
        auto expected = answers;
        for (auto const& other : table["otherLabels"])
            expected[other.get<std::string>()] = "refused";
        for (auto const& [label, verdict] : expected.items()) {
            // A fresh program for each call: a command that closes a window or ends the loop changes nothing for the next.
            platform::headless::HeadlessApplication app;
            for (auto const& window : windows)
                ASSERT_TRUE(app.create_window({ .label = window }));
            platform::PluginRegistry registry;
            register_plugins(registry, std::make_shared<panels::PanelManager>(), "0.1.0-beta.17");
            for (auto& plugin : { platform::event_plugin(), platform::app_plugin({ "Quorvel", "0.1.0-beta.17", "com.quorvel.app" }), platform::window_plugin() })
                ASSERT_TRUE(registry.add(plugin));
            registry.set_permissions(*lists);
            app.set_command_handler([&](platform::Invocation invocation, platform::Reply reply) { registry.dispatch(app, std::move(invocation), std::move(reply), nullptr); });

            auto result = app.invoke(label, key, Json::object(), std::chrono::seconds(10));
            if (verdict == "refused") {
                EXPECT_EQ(result ? "<answered>" : result.error(), "Command " + key + " not allowed by ACL") << key << " from " << label;
                continue;
            }
            ASSERT_EQ(verdict, "allowed") << key << " from " << label;
            if (!result) {
                EXPECT_EQ(result.error().find("not allowed by ACL"), std::string::npos) << key << " from " << label << ": " << result.error();
                auto bar = key.find('|');
                auto group = key.substr(7, bar - 7);
                auto command = key.substr(bar + 1);
                if (result.error() == "Command " + command + " not found")
                    not_found[group].insert(command);
            }
        }
    }
    EXPECT_EQ(not_found, unhandled());
}
