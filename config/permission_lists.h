#pragma once

#include "platform/core/permissions.h"

#include <array>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::config {

// One group of the permission catalogue: a facility of the shell or a plugin.
// Each command has an "allow-" and a "deny-" permission (the command name with
// "-" for "_"); the group's "default" set grants `default_set`, and for "core"
// the default sets of the groups in `default_groups`.
struct PermissionGroup {
    std::string_view name;
    // The group part of the command keys: "plugin:<key>|<command>".
    std::string_view key;
    std::vector<std::string_view> commands;
    std::vector<std::string_view> default_set;
    std::vector<std::string_view> default_groups;
};

std::span<PermissionGroup const> permission_catalogue();

// The windows every grant names.
inline constexpr std::array<std::string_view, 3> granted_windows { "focus-bar", "main", "quick-add" };

// What the three windows are granted, as the catalogue names permissions:
// "core:default", "core:window:allow-center", "updater:default", ...
std::span<std::string_view const> granted_permissions();

// "allow-start-dragging" for start_dragging.
std::string permission_identifier(std::string_view prefix, std::string_view command);

// The grants resolved into the allowed-command table: every granted command
// for the three windows, local pages only. Fails on a permission that the
// catalogue does not define or on a window pattern that does not parse.
std::expected<platform::PermissionList, std::string> permission_list();

}
