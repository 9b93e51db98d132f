/*
 * Decides whether a call site may run a plugin command. check_permission looks the command key up
 * in the denied and then the allowed table, and grant_matches tests each grant's glob patterns
 * against the caller's labels. validate_glob shares match_class with the matcher, so both agree on
 * where a bracket class ends.
 */
#include "permissions.h"

#include "commands.h"

#include <algorithm>

namespace quorvel::platform {

namespace {

// Matches one bracket class at pattern[i] (just after "["); returns the index
// after the closing "]", or npos when the class is not closed.
std::size_t match_class(std::string_view pattern, std::size_t i, char c, bool& matched)
{
    bool negate = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
    if (negate)
        ++i;
    bool found = false;
    // A "]" in first place, even after the negation sign, is a literal member, so "[]a]" matches
    // "]" or "a", and "[]" counts as unclosed.
    bool first = true;
    while (i < pattern.size() && (pattern[i] != ']' || first)) {
        first = false;
        char low = pattern[i];
        if (low == '\\' && i + 1 < pattern.size())
            low = pattern[++i];
        char high = low;
        // A "-" right before the closing bracket is no range: "[a-]" matches "a" or "-".
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            high = pattern[i + 2];
            if (high == '\\' && i + 3 < pattern.size())
                high = pattern[++i + 2];
            i += 2;
        }
        if (c >= low && c <= high)
            found = true;
        ++i;
    }
    if (i >= pattern.size())
        return std::string_view::npos;
    matched = found != negate;
    return i + 1;
}

bool match_from(std::string_view pattern, std::size_t p, std::string_view text, std::size_t t)
{
    while (p < pattern.size()) {
        char c = pattern[p];
        if (c == '*') {
            while (p < pattern.size() && pattern[p] == '*')
                ++p;
            if (p == pattern.size())
                return true;
            // Tries every split, the empty one included: "main*" matches both "main" and "main-2".
            for (std::size_t k = t; k <= text.size(); ++k) {
                if (match_from(pattern, p, text, k))
                    return true;
            }
            return false;
        }
        if (t >= text.size())
            return false;
        if (c == '?') {
            ++p;
            ++t;
            continue;
        }
        if (c == '[') {
            bool matched = false;
            auto next = match_class(pattern, p + 1, text[t], matched);
            if (next == std::string_view::npos || !matched)
                return false;
            p = next;
            ++t;
            continue;
        }
        if (c == '\\' && p + 1 < pattern.size())
            c = pattern[++p];
        if (c != text[t])
            return false;
        ++p;
        ++t;
    }
    // The whole text must be consumed, so "main" does not match "main-2".
    return t == text.size();
}

bool any_matches(std::vector<std::string> const& patterns, std::string_view text)
{
    return std::ranges::any_of(patterns, [&](std::string const& pattern) { return glob_match(pattern, text); });
}

// Keys are looked up exactly, without globbing; an unlisted key matches nothing.
bool entry_matches(GrantTable const& table, CallSite const& call)
{
    auto it = table.find(call.key);
    if (it == table.end())
        return false;
    return std::ranges::any_of(it->second, [&](PermissionGrant const& grant) { return grant_matches(grant, call); });
}

}

std::expected<void, std::string> validate_glob(std::string_view pattern)
{
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\') {
            if (i + 1 == pattern.size())
                return std::unexpected("pattern \"" + std::string(pattern) + "\" ends with an escape");
            ++i;
        } else if (pattern[i] == '[') {
            bool ignored = false;
            // Where a class ends does not depend on the character tested, so any character serves
            // here.
            auto next = match_class(pattern, i + 1, '\0', ignored);
            if (next == std::string_view::npos)
                return std::unexpected("pattern \"" + std::string(pattern) + "\" has an unclosed \"[\"");
            i = next - 1;
        }
    }
    return {};
}

bool glob_match(std::string_view pattern, std::string_view text)
{
    return match_from(pattern, 0, text, 0);
}

bool grant_matches(PermissionGrant const& grant, CallSite const& call)
{
    if (grant.local_only && !call.local)
        return false;
    // One matching label of either kind is enough, and a grant with both lists empty matches no
    // call.
    return any_matches(grant.windows, call.window_label) || any_matches(grant.webviews, call.webview_label);
}

std::expected<void, std::string> check_permission(PermissionList const& list, CallSite const& call)
{
    // The denied table wins over the allowed one, and both refusals give the same text.
    if (entry_matches(list.denied, call) || !entry_matches(list.allowed, call))
        return std::unexpected(not_allowed_by_acl(call.key));
    return {};
}

}
