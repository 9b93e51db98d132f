/*
 * Turns a fixed list of permission names into the table of command keys the shell allows. The
 * catalogue, built on first use, gives the commands and default set of each group. Each granted
 * name is looked up there and expanded into pairs of group key and command, gathered in one set.
 * Each pair then becomes a table key carrying the same grant, which names the windows. The first
 * name or window pattern that fails ends the work with an error, so a caller never gets a partial
 * table.
 */
#include "permission_lists.h"

#include <algorithm>
#include <map>
#include <set>

namespace quorvel::config {

namespace {

// Every view stored here points at a string literal, so the groups stay valid after the local
// vectors are gone. Text built at run time must not be put in these lists.
std::vector<PermissionGroup> make_catalogue()
{
    std::vector<std::string_view> window_defaults { "get_all_windows", "scale_factor", "inner_position", "outer_position",
        "inner_size", "outer_size", "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated",
        "is_resizable", "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title",
        "current_monitor", "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position", "theme",
        "is_always_on_top", "internal_toggle_maximize" };
    // The full list starts as a copy of the defaults, so a default command can also be granted by
    // its own "allow-" name. A command added to the defaults lands in both lists.
    std::vector<std::string_view> window_commands = window_defaults;
    for (std::string_view command : { "center", "close", "hide", "set_focus", "set_position", "show", "start_dragging",
             "create", "destroy", "maximize", "minimize", "request_user_attention", "set_always_on_bottom",
             "set_always_on_top", "set_background_color", "set_badge_count", "set_badge_label", "set_closable",
             "set_content_protected", "set_cursor_grab", "set_cursor_icon", "set_cursor_position", "set_cursor_visible",
             "set_decorations", "set_effects", "set_enabled", "set_focusable", "set_fullscreen", "set_icon",
             "set_ignore_cursor_events", "set_max_size", "set_maximizable", "set_min_size", "set_minimizable",
             "set_overlay_icon", "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size",
             "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title", "set_title_bar_style",
             "set_visible_on_all_workspaces", "start_resize_dragging", "toggle_maximize", "unmaximize", "unminimize" })
        window_commands.push_back(command);

    std::vector<std::string_view> app_defaults { "version", "name", "tauri_version", "identifier", "bundle_type",
        "register_listener", "remove_listener" };
    std::vector<std::string_view> app_commands = app_defaults;
    for (std::string_view command : { "app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers",
             "remove_data_store", "set_app_theme", "set_dock_visibility" })
        app_commands.push_back(command);

    std::vector<std::string_view> webview_defaults { "get_all_webviews", "webview_position", "webview_size",
        "internal_toggle_devtools" };
    std::vector<std::string_view> webview_commands = webview_defaults;
    for (std::string_view command : { "clear_all_browsing_data", "create_webview", "create_webview_window", "print",
             "reparent", "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
             "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide",
             "webview_show" })
        webview_commands.push_back(command);

    std::vector<std::string_view> menu { "new", "append", "prepend", "insert", "remove", "remove_at", "items", "get",
        "popup", "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled",
        "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp", "is_checked",
        "set_checked", "set_icon" };
    std::vector<std::string_view> path { "resolve_directory", "resolve", "normalize", "join", "dirname", "extname",
        "basename", "is_absolute" };
    std::vector<std::string_view> tray { "new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip",
        "set_title", "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click" };
    std::vector<std::string_view> notification { "is_permission_granted", "request_permission", "notify",
        "register_action_types", "register_listener", "cancel", "get_pending", "remove_active", "get_active",
        "check_permissions", "show", "batch", "list_channels", "delete_channel", "create_channel", "permission_state" };
    std::vector<std::string_view> event { "listen", "unlisten", "emit", "emit_to" };
    std::vector<std::string_view> image { "new", "from_bytes", "from_path", "rgba", "size" };
    std::vector<std::string_view> updater { "check", "download", "install", "download_and_install" };

    // `name` is what a permission is matched against and `key` is what goes into the table, and
    // they differ for the core groups: "core:window" is written as "window". "core" itself has no
    // commands and works only through `default_groups`. Each entry there must be the name of a
    // group below, or resolving "core:default" fails.
    return {
        { .name = "core", .key = "", .commands = {}, .default_set = {},
            .default_groups = { "core:path", "core:event", "core:window", "core:webview", "core:app", "core:image",
                "core:resources", "core:menu", "core:tray" } },
        { .name = "core:app", .key = "app", .commands = app_commands, .default_set = app_defaults },
        { .name = "core:event", .key = "event", .commands = event, .default_set = event },
        { .name = "core:image", .key = "image", .commands = image, .default_set = image },
        { .name = "core:menu", .key = "menu", .commands = menu, .default_set = menu },
        { .name = "core:path", .key = "path", .commands = path, .default_set = path },
        { .name = "core:resources", .key = "resources", .commands = { "close" }, .default_set = { "close" } },
        { .name = "core:tray", .key = "tray", .commands = tray, .default_set = tray },
        { .name = "core:webview", .key = "webview", .commands = webview_commands, .default_set = webview_defaults },
        { .name = "core:window", .key = "window", .commands = window_commands, .default_set = window_defaults },
        { .name = "deep-link", .key = "deep-link", .commands = { "get_current", "is_registered", "register", "unregister" },
            .default_set = { "get_current" } },
        { .name = "global-shortcut", .key = "global-shortcut",
            .commands = { "register", "unregister", "is_registered", "register_all", "unregister_all" }, .default_set = {} },
        { .name = "notification", .key = "notification", .commands = notification, .default_set = notification },
        { .name = "process", .key = "process", .commands = { "exit", "restart" }, .default_set = { "exit", "restart" } },
        { .name = "shell", .key = "shell", .commands = { "open", "execute", "kill", "spawn", "stdin_write" },
            .default_set = { "open" } },
        { .name = "updater", .key = "updater", .commands = updater, .default_set = updater },
    };
}

// The pointer leads into the static catalogue, so it stays valid after the local span is gone. An
// unknown name gives null, which the caller has to check.
PermissionGroup const* group_named(std::string_view name)
{
    auto groups = permission_catalogue();
    auto it = std::ranges::find(groups, name, &PermissionGroup::name);
    return it == groups.end() ? nullptr : &*it;
}

// Adds the commands one permission grants to `granted` (group key, command).
std::expected<void, std::string> resolve(std::string_view permission, std::set<std::pair<std::string, std::string>>& granted)
{
    // The last colon is the divider because group names contain colons too:
    // "core:window:allow-close" splits into "core:window" and "allow-close". Cutting at the first
    // colon would look for "window:allow-close" in the group "core", which has no commands.
    auto colon = permission.rfind(':');
    if (colon == std::string_view::npos)
        return std::unexpected("Permission \"" + std::string(permission) + "\" names no group");
    auto const* group = group_named(permission.substr(0, colon));
    auto identifier = permission.substr(colon + 1);
    if (!group)
        return std::unexpected("Permission \"" + std::string(permission) + "\" names an unknown group");
    // A default set is taken as it stands, without a check against `commands`. An empty one, as in
    // "global-shortcut", succeeds and adds nothing.
    if (identifier == "default") {
        for (auto command : group->default_set)
            granted.emplace(group->key, command);
        // "core:default" reaches "core:path:default", "core:event:default" and so on through this
        // call. Nothing records the groups already visited, so `default_groups` must never lead
        // back to a group that is still being resolved.
        for (auto included : group->default_groups) {
            if (auto added = resolve(std::string(included) + ":default", granted); !added)
                return added;
        }
        return {};
    }
    // Each command is turned into its permission name and compared, so "set_focus" matches
    // "allow-set-focus". Only "allow-" names are formed here; a "deny-" name matches nothing and
    // ends in the error below.
    for (auto command : group->commands) {
        if (identifier == permission_identifier("allow-", command)) {
            granted.emplace(group->key, command);
            return {};
        }
    }
    return std::unexpected("Permission \"" + std::string(permission) + "\" is not in the catalogue");
}

}

// The static is initialised once, even with several threads calling, and is never changed
// afterwards. That keeps the returned span and the pointers from group_named() valid.
std::span<PermissionGroup const> permission_catalogue()
{
    static std::vector<PermissionGroup> const catalogue = make_catalogue();
    return catalogue;
}

std::span<std::string_view const> granted_permissions()
{
    // The size must follow the list. Too small a number does not compile, and too large a one
    // leaves empty names at the end, which resolve() refuses because they hold no colon.
    static constexpr std::array<std::string_view, 15> granted { "core:default", "core:window:allow-center",
        "core:window:allow-close", "core:window:allow-hide", "core:window:allow-set-focus",
        "core:window:allow-set-position", "core:window:allow-show", "core:window:allow-start-dragging",
        "global-shortcut:allow-register", "global-shortcut:allow-unregister", "global-shortcut:allow-is-registered",
        "notification:default", "process:default", "shell:default", "updater:default" };
    return granted;
}

// The prefix is copied unchanged and must bring its own hyphen; only the underscores of the
// command are replaced.
std::string permission_identifier(std::string_view prefix, std::string_view command)
{
    std::string identifier(prefix);
    for (char c : command)
        identifier += c == '_' ? '-' : c;
    return identifier;
}

std::expected<platform::PermissionList, std::string> permission_list()
{
    // A set, because a command may be granted twice, by a default set and by its own name. Without
    // it the second grant would be appended to the same key in the last loop.
    std::set<std::pair<std::string, std::string>> granted;
    for (auto permission : granted_permissions()) {
        if (auto added = resolve(permission, granted); !added)
            return std::unexpected(added.error());
    }
    // One grant is filled once and then copied under each key, so all commands share the same
    // windows and the local-only rule.
    platform::PermissionGrant grant { .local_only = true };
    for (auto window : granted_windows) {
        if (auto valid = platform::validate_glob(window); !valid)
            return std::unexpected(valid.error());
        grant.windows.emplace_back(window);
    }
    platform::PermissionList list;
    // The pair ("window", "center") becomes the key "plugin:window|center". The group name from
    // the permission no longer appears.
    for (auto const& [key, command] : granted)
        list.allowed["plugin:" + key + "|" + command].push_back(grant);
    return list;
}

}
