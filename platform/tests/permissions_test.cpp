/*
 * Covers how window labels decide whether a command may run. The first test feeds patterns to the
 * glob matcher and its validator directly. The second builds one PermissionList with allowed and
 * denied grants and sends it requests that differ in key, label or locality, reading back either
 * "allowed" or the error text.
 */
#include "core/permissions.h"

#include <gtest/gtest.h>

using namespace quorvel::platform;

TEST(Glob, MatchesWindowLabelPatterns)
{
    struct Case {
        char const* pattern;
        char const* text;
        bool matches;
    };
    // A pattern has to cover the whole label, so "main" does not match "main2". A star may stand
    // for nothing, but the hyphen in "quick-*" is literal, which is why "quick" fails. "\\*" in
    // the source is the pattern \*, a plain star.
    for (auto const& [pattern, text, matches] : std::initializer_list<Case> {
             { "main", "main", true },
             { "main", "main2", false },
             { "main", "mai", false },
             { "*", "", true },
             { "*", "quick-add", true },
             { "quick-*", "quick-add", true },
             { "quick-*", "quick", false },
             { "*-bar", "focus-bar", true },
             { "f?cus-bar", "focus-bar", true },
             { "f?cus-bar", "fcus-bar", false },
             { "[fm]*", "main", true },
             { "[fm]*", "quick-add", false },
             { "[!m]*", "main", false },
             { "[a-f]ocus-bar", "focus-bar", true },
             { "\\*", "*", true },
             { "\\*", "x", false },
             { "a*b*c", "aXbYc", true },
             { "a*b*c", "aXbY", false },
         })
        EXPECT_EQ(glob_match(pattern, text), matches) << pattern << " ~ " << text;
    EXPECT_TRUE(validate_glob("focus-[ab]ar"));
    // An unclosed bracket and a trailing backslash are both refused, since neither forms a
    // complete pattern.
    EXPECT_FALSE(validate_glob("focus-[ab"));
    EXPECT_FALSE(validate_glob("main\\"));
}

TEST(PermissionCheck, DeniedBeatsAllowedAndEveryGrantNeedsALocalPageAndAMatchingLabel)
{
    PermissionGrant windows { .local_only = true, .windows = { "main", "quick-*" } };
    PermissionList list;
    list.allowed["plugin:window|show"] = { windows };
    list.allowed["plugin:window|hide"] = { windows };
    list.allowed["plugin:webview|print"] = { PermissionGrant { .local_only = true, .webviews = { "main" } } };
    // This overlaps the allowed pattern "quick-*" on purpose: "quick-add" matches both lists for
    // hide and is refused, while show has no denied entry and lets the same label through.
    list.denied["plugin:window|hide"] = { PermissionGrant { .local_only = true, .windows = { "quick-add" } } };

    // One label serves as both window and web-view label, so the print grant, which lists no
    // window patterns, can still match "main".
    auto check = [&](std::string_view key, std::string_view label, bool local = true) {
        auto result = check_permission(list, { .key = key, .window_label = label, .webview_label = label, .local = local });
        return result ? std::string("allowed") : result.error();
    };
    EXPECT_EQ(check("plugin:window|show", "main"), "allowed");
    EXPECT_EQ(check("plugin:window|show", "quick-add"), "allowed");
    EXPECT_EQ(check("plugin:window|show", "focus-bar"), "Command plugin:window|show not allowed by ACL");
    EXPECT_EQ(check("plugin:window|show", "main", false), "Command plugin:window|show not allowed by ACL");
    EXPECT_EQ(check("plugin:window|hide", "main"), "allowed");
    EXPECT_EQ(check("plugin:window|hide", "quick-add"), "Command plugin:window|hide not allowed by ACL");
    EXPECT_EQ(check("plugin:webview|print", "main"), "allowed") << "a web-view pattern is enough";
    EXPECT_EQ(check("plugin:window|close", "main"), "Command plugin:window|close not allowed by ACL");
    EXPECT_EQ(check_permission({}, { .key = "plugin:event|emit", .window_label = "main", .local = true }).error(),
        "Command plugin:event|emit not allowed by ACL")
        << "without lists nothing is allowed";
}
