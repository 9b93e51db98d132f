/*
 * Calls the program's commands by name on a headless application and checks the answer, the
 * windows and the recorded events after each. The Commands fixture installs
 * commands::command_dispatcher, opens the three windows and then clears the events, so a test sees
 * only what its own calls sent. A call goes from call() through the application's invoke to the
 * dispatcher, which is handed the fixture's panel manager and sync state. CommandsWithoutPanels
 * runs the same setup with the main window alone, to show how the panel commands answer without
 * their panels.
 */
#include "auth/token_store.h"
#include "commands.h"
#include "platform/headless/headless_application.h"
#include "setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvel;
using platform::Json;
using platform::Rect;
using platform::headless::HeadlessApplication;
using platform::headless::RecordedEvent;

namespace {

// Two side-by-side 1280 × 800 screens; the right one is the main screen, so
// a fallback to the main screen and a pick of the first screen differ.
std::vector<platform::Screen> two_screens()
{
    // Each work area is 40 shorter than its frame, so a panel that is expected to be 800 high must
    // have been given the full frame, not the 760 of the work area.
    return {
        { .frame = { 0, 0, 1280, 800 }, .work_area = { 0, 0, 1280, 760 } },
        { .frame = { 1280, 0, 1280, 800 }, .work_area = { 1280, 0, 1280, 760 }, .is_primary = true },
    };
}

std::vector<platform::WindowOptions> the_three_windows()
{
    // The main window stays first because CommandsWithoutPanels takes the front entry as its only
    // window. Both panels start hidden, and quick-add's 800 × 600 differs from a whole screen, so
    // covering one shows as a change.
    return {
        { .label = "main", .url = "index.html", .title = "Quorvel", .size = { 1200, 800 }, .center = true },
        { .label = "quick-add", .url = "/calendar", .title = "Quick Add Task", .size = { 800, 600 }, .center = true,
            .decorations = false, .visible = false },
        { .label = "focus-bar", .url = "/focus-bar", .title = "Focus", .size = { 200, 36 }, .decorations = false,
            .visible = false, .focus = false },
    };
}

struct Commands : testing::Test {
    HeadlessApplication app { two_screens() };
    panels::PanelManager manager;
    calendar_sync::SyncState sync;

    void SetUp() override { start(the_three_windows()); }

    // Prepares the application for a given set of windows. SetUp calls it once per test, and a
    // derived fixture passes a different list.
    void start(std::vector<platform::WindowOptions> const& windows)
    {
        commands::Context context { .app = app, .panels = manager, .sync = sync };
        app.set_command_dispatcher([context](platform::Invocation const& invocation, platform::Reply const& reply) {
            return commands::command_dispatcher(context, invocation, reply);
        });
        // The dispatcher is already in place when the windows are created. Anything sent while
        // they are set up is dropped by the clear that follows, so tests can compare the whole
        // event list.
        setup::when_ready(app, manager, windows);
        app.clear_events();
    }

    // The calls come from the main window. Left out, the arguments are an empty object; a test
    // that wants no object at all passes Json(), which is null.
    platform::CommandResult call(std::string const& command, Json args = Json::object())
    {
        return app.invoke("main", command, std::move(args));
    }

    // Dereferences the lookup without a check, so the label must name a window that is still open.
    platform::Window& window(std::string const& label) { return *app.window(label); }
};

// This SetUp replaces the base one rather than adding to it, so start runs once and neither panel
// is ever created.
struct CommandsWithoutPanels : Commands {
    void SetUp() override { start({ the_three_windows().front() }); }
};

}

TEST_F(Commands, ToggleTwiceShowsThenHidesTheQuickAddPanel)
{
    // The pointer is on the left screen, which is not the main one, so the frame expected below
    // can come only from the pointer and not from the fallback.
    app.move_pointer({ 200, 300 });
    auto first = call("toggle_quick_add_window");
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(*first, Json());
    EXPECT_TRUE(window("quick-add").is_visible());
    EXPECT_EQ(window("quick-add").frame(), (Rect { 0, 0, 1280, 800 }));
    EXPECT_EQ(app.keyboard_window(), "quick-add");
    // The first field is empty because the event is not addressed to one window. The payload
    // carries startFocus as false even though the call gave no argument.
    EXPECT_EQ(app.events(), (std::vector<RecordedEvent> { { std::nullopt, "open-quick-add", { { "startFocus", false } } } }));
    // Seen only once its page has drawn what the event opened, never empty before.
    auto& panel = dynamic_cast<platform::headless::HeadlessWindow&>(window("quick-add"));
    EXPECT_EQ(panel.revealed_after_events(), 1u);
    EXPECT_FALSE(panel.is_veiled());

    auto second = call("toggle_quick_add_window");
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(*second, Json());
    EXPECT_FALSE(window("quick-add").is_visible());
    EXPECT_EQ(app.events().size(), 1u) << "hiding sends nothing";
}

TEST_F(Commands, ToggleSendsStartFocusOnlyWhenItIsTrue)
{
    struct Case {
        char const* name;
        Json args;
        bool start_focus;
    };
    // Absent, empty and null arguments all count as false, and the payload still names the key.
    // "Absent" passes a null value in place of the object.
    for (auto const& [name, args, start_focus] : std::vector<Case> {
             { "true", { { "startFocus", true } }, true },
             { "false", { { "startFocus", false } }, false },
             { "absent", Json(), false },
             { "empty object", Json::object(), false },
             { "null", { { "startFocus", nullptr } }, false },
         }) {
        SCOPED_TRACE(name);
        // The command is a toggle: a panel left open by the previous row would be hidden and send
        // nothing, so each row starts from a hidden panel and an empty event list.
        window("quick-add").hide();
        app.clear_events();
        ASSERT_TRUE(call("toggle_quick_add_window", args));
        EXPECT_EQ(app.events_named("open-quick-add"),
            (std::vector<RecordedEvent> { { std::nullopt, "open-quick-add", { { "startFocus", start_focus } } } }));
    }
}

TEST_F(Commands, ToggleWithAStartFocusOfAnotherTypeIsRejectedAndDoesNothing)
{
    // A string is not read as a truth value. The error has to name both the argument and the
    // command, and the panel must still be hidden with nothing sent.
    auto result = call("toggle_quick_add_window", { { "startFocus", "yes" } });
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("startFocus"), std::string::npos);
    EXPECT_NE(result.error().find("toggle_quick_add_window"), std::string::npos);
    EXPECT_FALSE(window("quick-add").is_visible());
    EXPECT_TRUE(app.events().empty());
}

TEST_F(Commands, TheQuickAddPanelCoversTheScreenUnderThePointer)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        char const* name;
        platform::Point pointer;
        Rect covered;
    };
    Rect left { 0, 0, 1280, 800 }, right { 1280, 0, 1280, 800 };
    // A screen owns its left and top edges but not its right and bottom ones: x = 1279.5 is still
    // left, x = 1280 is right, and y = 800 is on neither screen. Comparisons with NaN are false,
    // so that pointer lies on no screen either and the main screen, the right one, is taken.
    for (auto const& [name, pointer, covered] : std::vector<Case> {
             { "inside the left screen", { 640, 400 }, left },
             { "on the left screen's top-left corner", { 0, 0 }, left },
             { "just left of the shared edge", { 1279.5, 10 }, left },
             { "on the shared edge: the right screen's", { 1280, 10 }, right },
             { "on the right screen", { 2000, 799 }, right },
             { "below every screen: the main screen", { 640, 800 }, right },
             { "not a number: the main screen", { nan, 10 }, right },
         }) {
        SCOPED_TRACE(name);
        // Start from a frame that equals neither screen, so a row cannot pass on the frame the
        // previous row left behind.
        window("quick-add").set_frame({ 5, 5, 10, 10 });
        app.move_pointer(pointer);
        commands::move_panel_to_mouse_screen(app);
        EXPECT_EQ(window("quick-add").frame(), covered);
    }
}

TEST_F(Commands, ShowAndHideTheQuickAddPanel)
{
    // At x = 1500 the pointer is on the right screen, so the frame expected below starts at x =
    // 1280.
    app.move_pointer({ 1500, 10 });
    auto shown = call("show_quick_add_window");
    ASSERT_TRUE(shown) << shown.error();
    EXPECT_TRUE(window("quick-add").is_visible());
    EXPECT_EQ(window("quick-add").frame(), (Rect { 1280, 0, 1280, 800 }));
    EXPECT_EQ(app.keyboard_window(), "quick-add");
    EXPECT_EQ(app.events(), (std::vector<RecordedEvent> { { std::nullopt, "open-quick-add", { { "startFocus", false } } } }));

    ASSERT_TRUE(call("hide_quick_add_window"));
    EXPECT_FALSE(window("quick-add").is_visible());
}

TEST_F(Commands, FocusMainWindowSendsARouteOnlyWhenGivenOne)
{
    window("quick-add").show();
    window("main").hide();
    // A null path counts as no path: the quick-add panel is hidden and main is shown with the
    // keyboard, but no event goes out.
    ASSERT_TRUE(call("focus_main_window", { { "path", nullptr } }));
    EXPECT_FALSE(window("quick-add").is_visible());
    EXPECT_TRUE(window("main").is_visible());
    EXPECT_EQ(app.keyboard_window(), "main");
    EXPECT_TRUE(app.events().empty());

    ASSERT_TRUE(call("focus_main_window", { { "path", "/settings/tags" } }));
    // The list holds this one event although the command has run twice, which also shows that the
    // first call added nothing.
    EXPECT_EQ(app.events(), (std::vector<RecordedEvent> { { std::nullopt, "navigate-to", "/settings/tags" } }));
    EXPECT_EQ(app.headless_window("focus-bar")->received(), app.events()) << "every window gets the route; only main acts on it";

    auto wrong = call("focus_main_window", { { "path", 7 } });
    ASSERT_FALSE(wrong);
    EXPECT_NE(wrong.error().find("`path`"), std::string::npos);
}

TEST_F(Commands, FocusMainWindowAfterMainWasClosedHidesQuickAddAndFails)
{
    window("main").close();
    // Lets the close take effect before the command looks for the main window.
    app.run_pending();
    window("quick-add").show();
    auto result = call("focus_main_window", { { "path", "/kanban" } });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Main window not found");
    // Hiding the panel does not depend on finding main: the command reports an error and the panel
    // is gone all the same.
    EXPECT_FALSE(window("quick-add").is_visible());
    EXPECT_TRUE(app.events().empty());
}

TEST_F(Commands, ShowFocusBarRunsTheReloadGuardAndShowsWithoutTheKeyboard)
{
    // Gives main the keyboard first, so the check after the bar is shown can tell that it did not
    // move.
    window("main").focus();
    // The guard's evaluation fails in this page: that changes nothing.
    app.set_script_responder([](std::string const&, std::string const&) {
        return std::expected<std::string, std::string>(std::unexpected("ReferenceError"));
    });
    auto result = call("show_focus_bar");
    ASSERT_TRUE(result) << result.error();
    auto* focus_bar = app.headless_window("focus-bar");
    // The exact text matters: the page is reloaded only when its marker is not set, and the script
    // is run once per showing.
    EXPECT_EQ(focus_bar->scripts(), std::vector<std::string> { "if (!window.__QUORVEL_FOCUS_BAR__) { window.location.reload(); }" });
    EXPECT_TRUE(focus_bar->is_visible());
    EXPECT_EQ(app.keyboard_window(), "main");

    ASSERT_TRUE(call("hide_focus_bar"));
    EXPECT_FALSE(focus_bar->is_visible());
}

TEST_F(CommandsWithoutPanels, EachPanelCommandAnswersAsItsPanelIsMissing)
{
    struct Case {
        char const* command;
        platform::CommandResult expected;
    };
    // Showing or hiding a missing panel is an error, while toggling it succeeds with a null
    // answer. Focusing main also succeeds, because the panel it would hide is optional to it.
    for (auto const& [command, expected] : std::vector<Case> {
             { "show_quick_add_window", std::unexpected("Quick add panel not found") },
             { "hide_quick_add_window", std::unexpected("Quick add panel not found") },
             { "toggle_quick_add_window", Json() },
             { "focus_main_window", Json() },
             { "show_focus_bar", std::unexpected("Focus bar panel not found") },
             { "hide_focus_bar", std::unexpected("Focus bar panel not found") },
         }) {
        SCOPED_TRACE(command);
        EXPECT_EQ(call(command), expected);
    }
    // The toggle succeeded above, yet it must not announce a panel that does not exist.
    EXPECT_TRUE(app.events().empty());
}

TEST_F(Commands, NamesAreMatchedExactly)
{
    // Near misses of real names: a plural, a capital, a trailing space, the empty name and a
    // plugin-like prefix. The error repeats the name unchanged, so the one with a trailing space
    // yields two spaces before "not found".
    for (std::string name : { "toggle_quick_add_windows", "Show_focus_bar", "show_focus_bar ", "", "plugin_focus_bar" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(name), platform::CommandResult(std::unexpected("Command " + name + " not found")));
    }
    EXPECT_FALSE(window("focus-bar").is_visible());
}

TEST_F(Commands, AMissingOrMistypedArgumentIsRejectedBeforeTheBodyRuns)
{
    struct Case {
        char const* command;
        Json args;
        char const* key;
    };
    // Covers a key that is absent, one of the wrong type and one that is null. Each row leaves the
    // other argument valid or has only one at fault, so the key named in the error is unambiguous.
    for (auto const& [command, args, key] : std::vector<Case> {
             { "send_notification", { { "title", "Hi" } }, "body" },
             { "send_notification", { { "title", 3 }, { "body", "x" } }, "title" },
             { "trigger_calendar_sync", { { "apiUrl", "http://127.0.0.1:9" } }, "authToken" },
             { "start_sync_service", { { "authToken", "t" } }, "apiUrl" },
             { "trigger_calendar_sync", { { "apiUrl", nullptr }, { "authToken", "t" } }, "apiUrl" },
         }) {
        SCOPED_TRACE(std::string(command) + " " + args.dump());
        auto result = call(command, args);
        ASSERT_FALSE(result);
        // rfind with position 0 matches only at the start, so this checks a prefix such as
        // "invalid args `body` for command `send_notification`" and leaves the rest of the message
        // free.
        EXPECT_EQ(result.error().rfind(std::string("invalid args `") + key + "` for command `" + command + "`", 0), 0u)
            << result.error();
    }
    // A status equal to a default-made one shows that the rejected sync calls never reached the
    // shared state.
    EXPECT_EQ(sync.snapshot(), calendar_sync::SyncStatus {}) << "no sync ran";
}

TEST_F(Commands, NotificationPermissionIsAlwaysGranted)
{
    // The answer is the JSON value true, not the null that commands without a result give.
    EXPECT_EQ(call("request_notification_permission"), platform::CommandResult(Json(true)));
}

TEST_F(Commands, AnswersKeepTheirKeysInTheDocumentedOrder)
{
    // The pages receive the answer's text: sorted keys would put "error" and "expires_at" first.
    auth::AUTH_TOKEN.token = auth::AuthToken { .token = "t0k", .expires_at = 1767225600 };
    struct Case {
        char const* command;
        char const* text;
    } const cases[] = {
        { "get_sync_status", R"({"is_syncing":false,"last_sync":null,"error":null})" },
        { "get_auth_token", R"({"token":"t0k","expires_at":1767225600})" },
    };
    for (auto const& c : cases) {
        auto answer = call(c.command);
        ASSERT_TRUE(answer) << c.command << ": " << answer.error();
        // Compares the dumped text because comparing JSON values might not notice a change in key
        // order.
        EXPECT_EQ(answer->dump(), c.text) << c.command;
    }
    // The token is global to the process, not part of the fixture, so it is cleared here for the
    // tests that follow.
    auth::AUTH_TOKEN.token.reset();
}
