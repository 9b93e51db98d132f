#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {

// Who may call one plugin command.
struct PermissionGrant {
    // Only pages the shell serves from its own scheme. Nothing else is ever
    // granted: a page from any other address reaches no command at all.
    bool local_only { true };
    // Glob patterns ("*", "?", "[a-z]", "[!x]", "\\" escapes) over the calling window's label.
    std::vector<std::string> windows;
    // The same over the calling web view's label.
    std::vector<std::string> webviews;
};

// Keyed by the full command key, "plugin:<group>|<command>".
using GrantTable = std::map<std::string, std::vector<PermissionGrant>, std::less<>>;

// The resolved permission lists of the plugin commands.
struct PermissionList {
    GrantTable allowed;
    GrantTable denied;
};

struct CallSite {
    std::string_view key;
    std::string_view window_label;
    std::string_view webview_label;
    // The calling page was served by the shell from its own scheme.
    bool local { false };
};

bool grant_matches(PermissionGrant const&, CallSite const&);

// A denied entry that matches refuses; else an allowed entry that matches
// admits; anything else is refused with "Command <key> not allowed by ACL".
std::expected<void, std::string> check_permission(PermissionList const&, CallSite const&);

// Patterns are checked once, when the lists are built.
std::expected<void, std::string> validate_glob(std::string_view pattern);
bool glob_match(std::string_view pattern, std::string_view text);

}
