// The plugin registry's routing and the shell's own plugins, on the
// in-memory backend.
#include "core/builtin_plugins.h"
#include "core/plugins.h"
#include "headless/headless_application.h"
#include "plugins/global_shortcut_plugin.h"
#include "plugins/process_plugin.h"
#include "plugins/shell_plugin.h"

#include <gtest/gtest.h>

using namespace quorvel::platform;

namespace {

// Gives every key a grant of its own for local pages in the listed windows. The default list
// leaves out "quick-add", so a test can use that label as a window that is refused, and a test
// that needs it must pass its own list.
PermissionList everything_for(std::vector<std::string> keys, std::vector<std::string> windows = { "main", "focus-bar" })
{
    PermissionList list;
    for (auto const& key : keys)
        list.allowed[key].push_back({ .local_only = true, .windows = windows });
    return list;
}

// GoogleTest builds a new fixture for every test, so registered plugins, recorded events and
// program calls do not carry over. Tests register plugins and set permissions first, then go
// through call, which passes the request to the registry with m_program as the handler for
// commands that are not a plugin's.
class Registry : public testing::Test {
protected:
    // Calls one command as a page would, and returns its answer.
    CommandResult call(std::string const& command, Json args = Json::object(), std::string const& window = "main", bool local = true)
    {
        // The reply writes into this local by reference, so the answer has to arrive before
        // dispatch returns. Starting out empty tells a command that never replied from one that
        // replied with null.
        std::optional<CommandResult> answer;
        m_registry.dispatch(m_app, { .window_label = window, .command = command, .args = std::move(args), .local = local },
            [&](CommandResult result) { answer = std::move(result); }, m_program);
        EXPECT_TRUE(answer.has_value()) << command << " was never answered";
        // A missing answer has already failed the test above; the substitute error lets the caller
        // carry on without reading an empty optional.
        return answer.value_or(std::unexpected(std::string("<no answer>")));
    }

    // Calling error() on a result that holds a value is undefined, so a success is turned into
    // marked text. A comparison with an expected error then fails and shows what was answered
    // instead.
    std::string error_of(CommandResult const& result) { return result ? "<answered " + result->dump() + ">" : result.error(); }

    headless::HeadlessApplication m_app;
    PluginRegistry m_registry;
    std::vector<std::string> m_program_calls;
    // Plays the program behind the shell: it knows one command and rejects the rest, and it
    // records every name before answering. The list therefore shows which calls got past the
    // registry, including those rejected here.
    CommandHandler m_program = [this](Invocation invocation, Reply reply) {
        m_program_calls.push_back(invocation.command);
        if (invocation.command == "get_auth_token")
            reply(Json("token"));
        else
            reply(std::unexpected("Command " + invocation.command + " not found"));
    };
};

}

TEST_F(Registry, KeepsPluginsInRegistrationOrderAndRefusesASecondOfTheSameName)
{
    for (auto name : { "shell", "notification", "global-shortcut", "deep-link", "panels", "updater", "process" })
        ASSERT_TRUE(m_registry.add({ .name = name }));
    EXPECT_EQ(m_registry.names(),
        (std::vector<std::string> { "shell", "notification", "global-shortcut", "deep-link", "panels", "updater", "process" }));
    // The name is the key for routing and for state lookup, so a second "updater" is refused with
    // an error.
    auto again = m_registry.add({ .name = "updater" });
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "A plugin named \"updater\" is already registered");
    EXPECT_FALSE(m_registry.add({ .name = "" }));

    // State is looked up by plugin name, with the type given by the caller; int here matches what
    // make_shared created. An unknown name yields a null pointer, so callers have to test the
    // result before using it.
    auto state = std::make_shared<int>(42);
    ASSERT_TRUE(m_registry.add({ .name = "with-state", .state = state }));
    ASSERT_NE(m_registry.state<int>("with-state"), nullptr);
    EXPECT_EQ(*m_registry.state<int>("with-state"), 42);
    EXPECT_EQ(m_registry.state<int>("nothing"), nullptr);
}

TEST_F(Registry, RoutesEachKindOfCallAndAnswersTheShellsRejections)
{
    Plugin updater { .name = "updater" };
    updater.commands["check"] = [](Application&, Invocation const& invocation, Reply reply) {
        reply(Json { { "from", invocation.window_label } });
    };
    ASSERT_TRUE(m_registry.add(std::move(updater)));
    ASSERT_TRUE(m_registry.add({ .name = "process" }));
    // Permission is granted for more than exists: "install" is not a command of updater, process
    // has no commands, and notification is not registered. Those calls pass the check and fail in
    // routing, so both kinds of rejection can be told apart.
    m_registry.set_permissions(everything_for({ "plugin:updater|check", "plugin:updater|install", "plugin:process|restart",
        "plugin:notification|notify" }));

    struct Case {
        char const* command;
        char const* window;
        bool local;
        char const* answer;
    };
    // The error text shows where a call stopped. "plugin:updater|install" is permitted but
    // unknown, so the answer names just "install"; "plugin:updater|download" has no grant, so the
    // refusal carries the full key. "plugin:updater", without a command part, is also refused by
    // the check.
    for (auto const& [command, window, local, answer] : std::initializer_list<Case> {
             // The program's own commands, unchecked, from any window.
             { "get_auth_token", "quick-add", true, "\"token\"" },
             { "get_auth_tokens", "main", true, "Command get_auth_tokens not found" },
             // Plugin commands: the check first, then the plugin.
             { "plugin:updater|check", "focus-bar", true, "{\"from\":\"focus-bar\"}" },
             { "plugin:updater|check", "quick-add", true, "Command plugin:updater|check not allowed by ACL" },
             { "plugin:updater|install", "main", true, "Command install not found" },
             { "plugin:process|restart", "main", true, "Command restart not found" },
             { "plugin:notification|notify", "main", true, "Command notify not found" },
             { "plugin:updater|download", "main", true, "Command plugin:updater|download not allowed by ACL" },
             { "plugin:updater", "main", true, "Command plugin:updater not allowed by ACL" },
             // A page from elsewhere reaches nothing, not even the program's commands.
             { "get_auth_token", "main", false, "Command get_auth_token not allowed by ACL" },
             { "plugin:updater|check", "main", false, "Command plugin:updater|check not allowed by ACL" },
         }) {
        auto result = call(command, Json::object(), window, local);
        // Successes are compared as dumped JSON, which is why the expected token keeps its quotes,
        // while errors are compared as plain text.
        auto text = result ? result->dump() : result.error();
        EXPECT_EQ(text, answer) << command << " from " << window << (local ? "" : " (remote page)");
    }
    // get_auth_token was called twice but is recorded once, because the call from the remote page
    // was refused before it reached the handler.
    EXPECT_EQ(m_program_calls, (std::vector<std::string> { "get_auth_token", "get_auth_tokens" }))
        << "the program sees only its own names, and only from local pages";

    PluginRegistry empty;
    std::optional<CommandResult> answer;
    // The empty braces pass a handler that holds no function. Calling it would throw, so the
    // registry has to answer "not found" by itself.
    empty.dispatch(m_app, { .window_label = "main", .command = "get_auth_token" }, [&](CommandResult r) { answer = r; }, {});
    EXPECT_EQ(answer->error(), "Command get_auth_token not found") << "no program handler at all";
}

TEST_F(Registry, SetsEachPluginUpWithItsOwnSettings)
{
    std::vector<std::pair<std::string, Json>> seen;
    for (auto name : { "deep-link", "process", "updater" }) {
        // The name is copied into the callback, while seen is held by reference and must outlive
        // the setup call below.
        ASSERT_TRUE(m_registry.add({ .name = name, .setup = [&seen, name = std::string(name)](Application&, Json const& settings) {
            seen.emplace_back(name, settings);
        } }));
    }
    // The settings are keyed by plugin name, and a plugin receives just the value under its own
    // key, without the surrounding object.
    m_registry.setup(m_app, Json::parse(R"({"deep-link":{"desktop":{"schemes":["quorvel"]}},"updater":{"pubkey":""}})"));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::pair<std::string, Json> { "deep-link", Json::parse(R"({"desktop":{"schemes":["quorvel"]}})") }));
    // "process" has no section in the settings, yet its setup still runs and gets a null Json. A
    // setup function must therefore accept null.
    EXPECT_EQ(seen[1], (std::pair<std::string, Json> { "process", Json() }));
    EXPECT_EQ(seen[2].first, "updater");
}

TEST_F(Registry, TheEventPluginDeliversAndNamesBadArguments)
{
    ASSERT_TRUE(m_registry.add(event_plugin()));
    // "quick-add" is added to the windows here because one of the calls below comes from it and
    // would otherwise be refused by the permission check.
    m_registry.set_permissions(everything_for({ "plugin:event|emit", "plugin:event|emit_to" }, { "main", "quick-add", "focus-bar" }));
    ASSERT_TRUE(m_app.create_window({ .label = "main" }));
    ASSERT_TRUE(m_app.create_window({ .label = "quick-add", .visible = false }));
    ASSERT_TRUE(m_app.create_window({ .label = "focus-bar", .visible = false }));

    // Each event carries the calling window as its sender; an argument of that name changes nothing.
    EXPECT_TRUE(call("plugin:event|emit", { { "event", "focus-state" }, { "payload", { { "x", 1 } } } }));
    EXPECT_TRUE(call("plugin:event|emit_to", { { "target", "focus-bar" }, { "event", "focus-bar-hover" }, { "payload", true } }));
    EXPECT_TRUE(call("plugin:event|emit", { { "event", "focus-bar-action" }, { "sender", "focus-bar" } }, "quick-add"));
    // An event the program emits itself has no calling window, so it is recorded without a sender,
    // unlike the three sent through the plugin.
    m_app.emit("auth-token-refreshed", nullptr);
    ASSERT_EQ(m_app.events().size(), 4u);
    // The first field is the target, empty for a broadcast, and the last is the sender. The third
    // event was sent without a payload and is recorded with null.
    EXPECT_EQ(m_app.events()[0], (headless::RecordedEvent { std::nullopt, "focus-state", { { "x", 1 } }, "main" }));
    EXPECT_EQ(m_app.events()[1], (headless::RecordedEvent { "focus-bar", "focus-bar-hover", true, "main" }));
    EXPECT_EQ(m_app.events()[2], (headless::RecordedEvent { std::nullopt, "focus-bar-action", nullptr, "quick-add" }));
    EXPECT_EQ(m_app.events()[3], (headless::RecordedEvent { std::nullopt, "auth-token-refreshed", nullptr, std::nullopt }));

    struct Case {
        char const* command;
        Json args;
        char const* error;
    };
    // The cases go through a missing key, a wrong type, an empty name and arguments that are not
    // an object. The last one supplies a valid event, so the missing target is the sole reason for
    // its error.
    for (auto const& [command, args, error] : std::initializer_list<Case> {
             { "plugin:event|emit", Json::object(),
                 "invalid args `event` for command `plugin:event|emit`: command plugin:event|emit missing required key event" },
             { "plugin:event|emit", { { "event", 3 } }, "invalid args `event` for command `plugin:event|emit`: expected a string" },
             { "plugin:event|emit", { { "event", "" } }, "invalid args `event` for command `plugin:event|emit`: the event name is empty" },
             { "plugin:event|emit", Json::array(), "invalid args `event` for command `plugin:event|emit`: the arguments must be a JSON object" },
             { "plugin:event|emit_to", { { "event", "x" } },
                 "invalid args `target` for command `plugin:event|emit_to`: command plugin:event|emit_to missing required key target" },
         })
        EXPECT_EQ(error_of(call(command, args)), error);
    EXPECT_EQ(m_app.events().size(), 4u) << "a rejected call sends nothing";
}

TEST_F(Registry, TheAppPluginAnswersTheProgramsIdentity)
{
    ASSERT_TRUE(m_registry.add(app_plugin({ .name = "Quorvel", .version = "0.1.0-beta.17", .identifier = "com.quorvel.app" })));
    // bundle_type is permitted although the plugin does not answer it, so the last check sees "not
    // found" from routing and not a refusal by the permission check.
    m_registry.set_permissions(everything_for({ "plugin:app|name", "plugin:app|version", "plugin:app|identifier", "plugin:app|bundle_type" }));
    EXPECT_EQ(call("plugin:app|name"), Json("Quorvel"));
    EXPECT_EQ(call("plugin:app|version"), Json("0.1.0-beta.17"));
    EXPECT_EQ(call("plugin:app|identifier"), Json("com.quorvel.app"));
    EXPECT_EQ(error_of(call("plugin:app|bundle_type")), "Command bundle_type not found");
}

TEST_F(Registry, TheWindowPluginWorksInPhysicalPixels)
{
    // Two screens side by side with different scales. Frames are in logical units, so the right
    // screen starts at x 1440, where the left one ends; the differing scales make a conversion
    // with the wrong screen's factor show up in the numbers.
    Screen left { .frame = { 0, 0, 1440, 900 }, .work_area = { 0, 25, 1440, 875 }, .scale_factor = 1, .is_primary = true };
    Screen right { .frame = { 1440, 0, 1280, 800 }, .work_area = { 1440, 0, 1280, 800 }, .scale_factor = 2 };
    m_app.set_screens({ left, right });
    ASSERT_TRUE(m_registry.add(window_plugin()));
    m_registry.set_permissions(everything_for({ "plugin:window|set_position", "plugin:window|outer_position",
        "plugin:window|outer_size", "plugin:window|scale_factor", "plugin:window|primary_monitor",
        "plugin:window|available_monitors", "plugin:window|start_dragging", "plugin:window|is_maximized",
        "plugin:window|get_all_windows", "plugin:window|center", "plugin:window|hide" }));
    ASSERT_TRUE(m_app.create_window({ .label = "main", .size = { 1200, 800 } }));
    ASSERT_TRUE(m_app.create_window({ .label = "focus-bar", .size = { 200, 36 }, .visible = false }));
    auto* bar = m_app.headless_window("focus-bar");

    EXPECT_EQ(call("plugin:window|get_all_windows"), Json::parse(R"(["main","focus-bar"])"));
    EXPECT_EQ(call("plugin:window|primary_monitor", {}, "focus-bar"),
        Json::parse(R"({"name":null,"position":{"x":0,"y":0},"size":{"width":1440,"height":900},
                        "workArea":{"position":{"x":0,"y":25},"size":{"width":1440,"height":875}},"scaleFactor":1.0})"));
    auto monitors = call("plugin:window|available_monitors", {}, "focus-bar");
    ASSERT_TRUE(monitors && monitors->size() == 2);
    // A monitor is reported in physical pixels by its own scale: x 1440 * 2 = 2880, and 1280 by
    // 800 becomes 2560 by 1600. The left screen has scale 1, so its numbers stay as they are.
    EXPECT_EQ((*monitors)[1]["position"], Json::parse(R"({"x":2880,"y":0})"));
    EXPECT_EQ((*monitors)[1]["size"], Json::parse(R"({"width":2560,"height":1600})"));

    // On the right-hand screen a physical pixel is half a logical one.
    EXPECT_TRUE(call("plugin:window|set_position", { { "value", { { "x", 4000 }, { "y", 100 } } } }, "focus-bar"));
    // 4000 / 2 = 2000 lies within the right screen's 1440 to 2720, and 100 / 2 = 50. Taken at
    // scale 1, x 4000 would lie beyond both screens.
    EXPECT_EQ(bar->frame(), (Rect { 2000, 50, 200, 36 }));
    // Reading back multiplies by the same factor, so the position returns as it was sent and the
    // 200 by 36 bar measures 400 by 72.
    EXPECT_EQ(call("plugin:window|outer_position", {}, "focus-bar"), Json::parse(R"({"x":4000,"y":100})"));
    EXPECT_EQ(call("plugin:window|outer_size", {}, "focus-bar"), Json::parse(R"({"width":400,"height":72})"));
    EXPECT_EQ(call("plugin:window|scale_factor", {}, "focus-bar"), Json(2.0));
    // A position tagged "Logical" is used as it stands, without scaling. It moves the bar to the
    // left screen, where the scale is 1, so the "Physical" 30, 40 sent next also ends up as 30,
    // 40.
    EXPECT_TRUE(call("plugin:window|set_position", { { "value", { { "Logical", { { "x", 10 }, { "y", 20 } } } } } }, "focus-bar"));
    EXPECT_EQ(bar->frame(), (Rect { 10, 20, 200, 36 }));
    EXPECT_TRUE(call("plugin:window|set_position", { { "label", "focus-bar" }, { "value", { { "Physical", { { "x", 30 }, { "y", 40 } } } } } }));
    EXPECT_EQ(bar->frame(), (Rect { 30, 40, 200, 36 })) << "another window named by label";

    EXPECT_TRUE(call("plugin:window|start_dragging", { { "label", "focus-bar" } }, "focus-bar"));
    EXPECT_EQ(bar->drags(), 1);
    EXPECT_TRUE(call("plugin:window|center", {}, "main"));
    // Centring uses the work area, not the full frame: x is (1440 - 1200) / 2 = 120, and y is 25 +
    // (875 - 800) / 2 = 62.5, which is rounded to 63.
    EXPECT_EQ(m_app.window("main")->frame(), (Rect { 120, 63, 1200, 800 }));

    EXPECT_EQ(error_of(call("plugin:window|set_position", { { "value", "here" } }, "focus-bar")),
        "invalid args `value` for command `plugin:window|set_position`: expected a position {x, y}");
    // The label argument overrides the calling window, so an unknown label is an error even though
    // the caller "main" exists.
    EXPECT_EQ(error_of(call("plugin:window|hide", { { "label", "nowhere" } })), "Window nowhere not found");
    EXPECT_EQ(error_of(call("plugin:window|is_maximized")), "Command is_maximized not found")
        << "a backend that keeps no window state answers none of its queries";
}

TEST_F(Registry, TheShellPluginOpensOnlyThroughItsOpener)
{
    std::vector<std::string> opened;
    // The return type is spelled out because the two returns, an unexpected and empty braces, give
    // the compiler no common type to deduce. The opener decides which addresses are acceptable,
    // and its error text reaches the page unchanged.
    ASSERT_TRUE(m_registry.add(plugins::shell_plugin([&](std::string const& address) -> std::expected<void, std::string> {
        if (!address.starts_with("https://"))
            return std::unexpected(std::string("refused"));
        opened.push_back(address);
        return {};
    })));
    m_registry.set_permissions(everything_for({ "plugin:shell|open", "plugin:shell|execute" }));
    EXPECT_TRUE(call("plugin:shell|open", { { "path", "https://example.test/a" } }));
    EXPECT_EQ(error_of(call("plugin:shell|open", { { "path", "file:///etc/passwd" } })), "refused");
    EXPECT_EQ(error_of(call("plugin:shell|open", Json::object())),
        "invalid args `path` for command `plugin:shell|open`: command plugin:shell|open missing required key path");
    EXPECT_EQ(error_of(call("plugin:shell|open", { { "path", "https://example.test/b" }, { "with", "xterm" } })),
        "invalid args `with` for command `plugin:shell|open`: only the default handler opens addresses");
    EXPECT_EQ(error_of(call("plugin:shell|execute", { { "program", "sh" } })), "Command execute not found");
    // Just the first address got through. In particular, the call with a "with" argument was
    // rejected before the opener ran, although its address would have been accepted.
    EXPECT_EQ(opened, (std::vector<std::string> { "https://example.test/a" }));
}

TEST_F(Registry, TheProcessPluginEndsTheLoopAndRemembersHowToEnd)
{
    ASSERT_TRUE(m_registry.add(plugins::process_plugin()));
    m_registry.set_permissions(everything_for({ "plugin:process|exit", "plugin:process|restart" }));
    EXPECT_EQ(error_of(call("plugin:process|exit", { { "code", "one" } })),
        "invalid args `code` for command `plugin:process|exit`: expected an integer");
    // A code of the wrong type must leave the loop running, so the arguments have to be checked
    // before the quit is requested.
    EXPECT_FALSE(m_app.quit_requested());
    EXPECT_TRUE(call("plugin:process|exit", { { "code", 3 } }));
    EXPECT_TRUE(m_app.quit_requested());
    // The request is read through a free function and not through the registry, so it is not part
    // of the fixture's state. It may be empty, hence the assertion before it is dereferenced.
    ASSERT_TRUE(plugins::requested_exit());
    EXPECT_EQ(plugins::requested_exit()->code, 3);
    EXPECT_FALSE(plugins::requested_exit()->relaunch);
    // A later request replaces the earlier one: the exit above left relaunch false, and restart
    // turns it true.
    EXPECT_TRUE(call("plugin:process|restart"));
    EXPECT_TRUE(plugins::requested_exit()->relaunch);
}

TEST_F(Registry, TheGlobalShortcutPluginNamesBadArguments)
{
    ASSERT_TRUE(m_registry.add(plugins::global_shortcut_plugin()));
    m_registry.set_permissions(everything_for({ "plugin:global-shortcut|register", "plugin:global-shortcut|is_registered" }));
    struct Case {
        Json args;
        char const* error;
    };
    // The shortcuts must be a list even when there is one, so the bare string "Ctrl+K" is refused,
    // as is a list holding a number. The last case has a valid list, which lets the check get as
    // far as the missing handler.
    for (auto const& [args, error] : std::initializer_list<Case> {
             { Json { { "handler", "h" } }, "invalid args `shortcuts` for command `plugin:global-shortcut|register`: command plugin:global-shortcut|register missing required key shortcuts" },
             { Json { { "shortcuts", "Ctrl+K" }, { "handler", "h" } }, "invalid args `shortcuts` for command `plugin:global-shortcut|register`: expected a list of strings" },
             { Json { { "shortcuts", { 1 } }, { "handler", "h" } }, "invalid args `shortcuts` for command `plugin:global-shortcut|register`: expected a list of strings" },
             { Json { { "shortcuts", { "Ctrl+K" } } }, "invalid args `handler` for command `plugin:global-shortcut|register`: command plugin:global-shortcut|register missing required key handler" },
         }) {
        EXPECT_EQ(error_of(call("plugin:global-shortcut|register", args)), error) << args.dump();
    }
    // Asking about a shortcut that was never registered is a normal question, answered with false
    // and not with an error.
    EXPECT_EQ(call("plugin:global-shortcut|is_registered", { { "shortcut", "CommandOrControl+J" } }), CommandResult(Json(false)));
}
