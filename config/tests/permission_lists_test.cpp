// The permission lists as the shell checks them.
#include "config/permission_lists.h"

#include <gtest/gtest.h>

#include <set>

using namespace quorvel;
using namespace quorvel::config;

namespace {

// Resolved on the first call and then shared; being static, it outlives the references handed out.
platform::PermissionList const& lists()
{
    static auto const resolved = permission_list();
    EXPECT_TRUE(resolved.has_value()) << (resolved ? "" : resolved.error());
    return *resolved;
}

// Folds the outcome into one string, so a single comparison checks both the decision and the exact
// refusal text. The label stands for window and webview alike, and the page counts as local unless
// the caller says otherwise.
std::string check(std::string_view key, std::string_view window, bool local = true)
{
    auto result = platform::check_permission(lists(), { .key = key, .window_label = window, .webview_label = window, .local = local });
    return result ? "allowed" : result.error();
}

}

TEST(PermissionLists, GrantTheResolvedCommandsToTheThreeWindowsOnLocalPagesOnly)
{
    std::size_t catalogue = 0;
    for (auto const& group : permission_catalogue())
        catalogue += group.commands.size();
    // The totals are pinned: a new group, command or grant fails here until the numbers are
    // changed with it, so access cannot widen unnoticed.
    EXPECT_EQ(permission_catalogue().size(), 16u);
    EXPECT_EQ(catalogue, 195u);
    EXPECT_EQ(lists().allowed.size(), 121u);
    // With no denials listed, a command is refused because no grant for it exists, not because an
    // entry forbids it.
    EXPECT_TRUE(lists().denied.empty());
    for (auto const& [key, grants] : lists().allowed) {
        EXPECT_TRUE(key.starts_with("plugin:") && key.find('|') != std::string::npos) << key;
        // Ends the test on a mismatch, since the lines below read the first grant. A second grant
        // for a key could widen access without changing the number of keys.
        ASSERT_EQ(grants.size(), 1u) << key;
        EXPECT_TRUE(grants[0].local_only) << key;
        // Vectors compare in order, so the labels must come out in this sequence as well as being
        // the right three.
        EXPECT_EQ(grants[0].windows, (std::vector<std::string> { "focus-bar", "main", "quick-add" })) << key;
        EXPECT_TRUE(grants[0].webviews.empty()) << key;
    }
    // The groups' keys drop the "core:" prefix.
    EXPECT_TRUE(lists().allowed.contains("plugin:window|start_dragging"));
    // Only the prefix goes; the hyphen inside a group's name stays in the key.
    EXPECT_TRUE(lists().allowed.contains("plugin:global-shortcut|register"));
    EXPECT_FALSE(lists().allowed.contains("plugin:core:window|start_dragging"));
    // Identifiers turn the command's underscores into hyphens, while the keys above keep them.
    EXPECT_EQ(permission_identifier("allow-", "start_dragging"), "allow-start-dragging");
}

TEST(PermissionLists, AllowAndRefuseWhatThePagesRelyOn)
{
    // One question to the lists, with the expected answer in the last field. Some rows differ in a
    // single input, so that input alone decides: "plugin:shell|open" from "main" is allowed on a
    // local page and refused on another.
    struct Case {
        char const* key;
        char const* window;
        bool local;
        bool allowed;
    };
    for (auto const& [key, window, local, allowed] : std::initializer_list<Case> {
             // The focus bar places and drags itself.
             { "plugin:window|start_dragging", "focus-bar", true, true },
             { "plugin:window|set_position", "focus-bar", true, true },
             { "plugin:window|scale_factor", "focus-bar", true, true },
             { "plugin:window|outer_size", "focus-bar", true, true },
             { "plugin:window|primary_monitor", "focus-bar", true, true },
             { "plugin:window|available_monitors", "focus-bar", true, true },
             { "plugin:window|set_size", "focus-bar", true, false },
             { "plugin:window|set_always_on_top", "focus-bar", true, false },
             // Drag regions in every window.
             { "plugin:window|start_dragging", "main", true, true },
             { "plugin:window|internal_toggle_maximize", "quick-add", true, true },
             // Addresses open; processes never start.
             { "plugin:shell|open", "main", true, true },
             { "plugin:shell|open", "focus-bar", true, true },
             { "plugin:shell|execute", "main", true, false },
             { "plugin:shell|spawn", "main", true, false },
             { "plugin:shell|kill", "main", true, false },
             { "plugin:shell|stdin_write", "main", true, false },
             { "plugin:deep-link|get_current", "main", true, false },
             { "plugin:deep-link|register", "main", true, false },
             { "plugin:global-shortcut|register", "main", true, true },
             { "plugin:global-shortcut|unregister_all", "main", true, false },
             { "plugin:updater|download_and_install", "main", true, true },
             { "plugin:process|restart", "quick-add", true, true },
             { "plugin:notification|notify", "main", true, true },
             { "plugin:event|emit", "quick-add", true, true },
             { "plugin:app|version", "main", true, true },
             { "plugin:app|set_app_theme", "main", true, false },
             { "plugin:webview|print", "main", true, false },
             // Keys no group defines, other windows, other pages.
             { "plugin:nosuch|thing", "main", true, false },
             { "plugin:window|start_dragging", "settings", true, false },
             { "plugin:window|start_dragging", "main", false, false },
             { "plugin:shell|open", "main", false, false },
         }) {
        auto result = check(key, window, local);
        // An unknown key, a command without a grant, a foreign window and a page that is not local
        // all get the same text, which names the command but not the reason. Pages see this text,
        // so it is compared whole.
        if (allowed)
            EXPECT_EQ(result, "allowed") << key << " from " << window;
        else
            EXPECT_EQ(result, "Command " + std::string(key) + " not allowed by ACL") << key << " from " << window;
    }
}
