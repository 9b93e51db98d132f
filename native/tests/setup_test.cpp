/*
 * Checks what the setup code does to an application driven without a real display. The tests hand
 * window options to `when_ready`, then look at the resulting windows, at the panels held by the
 * manager and at the events the application recorded. Pointer moves, page loads and deep links are
 * fed in by hand, so each expectation follows from a known sequence. Further tests cover window
 * lists with one entry left out, a call from the wrong thread, and bringing the main window back.
 */
#include "platform/headless/headless_application.h"
#include "setup.h"

#include <gtest/gtest.h>

#include <thread>

using namespace quorvel;
using platform::Json;
using platform::Rect;
using platform::headless::HeadlessApplication;
using platform::headless::RecordedEvent;

namespace {

platform::WindowOptions const main_window { .label = "main", .url = "index.html", .title = "Quorvel", .size = { 1200, 800 }, .center = true };
platform::WindowOptions const quick_add_window { .label = "quick-add", .url = "/calendar", .size = { 800, 600 }, .center = true,
    .decorations = false, .visible = false };
platform::WindowOptions const focus_bar_window { .label = "focus-bar", .url = "/focus-bar", .size = { 200, 36 },
    .decorations = false, .visible = false, .focus = false };

// The main screen is the second one listed, and its menu-bar strip is not part of its work area.
std::vector<platform::Screen> two_screens()
{
    // The secondary screen lies to the left, hence its negative x. Code that took the first
    // screen, or the one with the lowest x, would give a different frame from the expected one at
    // 0, 0.
    return {
        { .frame = { -1440, 0, 1440, 900 }, .work_area = { -1440, 0, 1440, 900 } },
        { .frame = { 0, 0, 1920, 1080 }, .work_area = { 0, 25, 1920, 1055 }, .is_primary = true },
    };
}

// `takes_keyboard` is left at its default here because it is the one field in which the two panels
// differ; the test fills it in for each label.
platform::PanelStyle const panel_style { .level = 4, .non_activating = true, .all_workspaces = true, .stays_when_inactive = true };

std::vector<RecordedEvent> hover_events(HeadlessApplication const& app) { return app.events_named("focus-bar-hover"); }

RecordedEvent hover(bool inside) { return { std::nullopt, "focus-bar-hover", inside }; }

}

TEST(SetupHook, StartsTheThreeWindowsAndTurnsTwoIntoPanels)
{
    HeadlessApplication app(two_screens());
    panels::PanelManager manager;
    setup::when_ready(app, manager, { main_window, quick_add_window, focus_bar_window });

    EXPECT_EQ(app.window_labels(), (std::vector<std::string> { "main", "quick-add", "focus-bar" }));
    EXPECT_TRUE(app.window("main")->is_visible());
    EXPECT_FALSE(app.window("quick-add")->is_visible());
    EXPECT_FALSE(app.window("focus-bar")->is_visible());
    // The window was asked for at 800 by 600, so this size can only come from setup. Using the
    // work area instead would give { 0, 25, 1920, 1055 }.
    EXPECT_EQ(app.window("quick-add")->frame(), (Rect { 0, 0, 1920, 1080 })) << "the main screen's whole frame, bar included";

    for (auto label : { "quick-add", "focus-bar" }) {
        SCOPED_TRACE(label);
        auto panel = manager.get(label);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->is_floating_panel());
        EXPECT_EQ(panel->level(), 4);
        EXPECT_EQ(panel->style_mask(), 128);
        EXPECT_EQ(panel->collection_behaviour(), 257);
        EXPECT_FALSE(panel->hides_on_deactivate());
        auto expected = panel_style;
        // The label is a `char const*`, so it is turned into a string to compare the text and not
        // the addresses.
        expected.takes_keyboard = std::string(label) == "quick-add";
        EXPECT_EQ(app.window(label)->panel_style(), expected);
    }
    EXPECT_EQ(manager.get("main"), nullptr);
    EXPECT_EQ(app.window("main")->panel_style(), platform::PanelStyle {}) << "main stays a plain window";

    // Each page of the quick-add panel is drawn once out of sight when it has loaded; no other window's.
    auto window = [&](char const* label) -> platform::headless::HeadlessWindow& {
        return dynamic_cast<platform::headless::HeadlessWindow&>(*app.window(label));
    };
    for (auto label : { "main", "quick-add", "focus-bar" })
        window(label).finish_loading();
    // This is the second load for quick-add after the one in the loop, so the count of 2 below
    // shows that drawing happens per load and not once per window.
    window("quick-add").finish_loading();
    EXPECT_EQ(window("quick-add").drawn_out_of_sight(), 2);
    EXPECT_EQ(window("main").drawn_out_of_sight(), 0);
    EXPECT_EQ(window("focus-bar").drawn_out_of_sight(), 0);
}

TEST(SetupHook, TheFocusBarSendsHoverOncePerCrossingToEveryWindow)
{
    HeadlessApplication app(two_screens());
    panels::PanelManager manager;
    setup::when_ready(app, manager, { main_window, quick_add_window, focus_bar_window });
    auto& focus_bar = *app.window("focus-bar");
    focus_bar.set_frame({ 800, 40, 200, 36 });
    focus_bar.show();

    // The bar covers x 800 to 999 and y 40 to 75. The first point is outside and sends nothing, {
    // 800, 40 } enters, the next two stay inside, { 1000, 75 } is just past the right edge and
    // leaves, and the last stays outside. Six moves therefore give two events.
    for (platform::Point at : { platform::Point { 10, 10 }, { 800, 40 }, { 900, 50 }, { 999, 75 }, { 1000, 75 }, { 1200, 75 } })
        app.move_pointer(at);
    EXPECT_EQ(hover_events(app), (std::vector { hover(true), hover(false) }));
    EXPECT_EQ(app.headless_window("main")->received(), hover_events(app));

    app.move_pointer({ 900, 50 });
    focus_bar.hide(); // the panel leaves from under the pointer
    EXPECT_EQ(hover_events(app), (std::vector { hover(true), hover(false), hover(true), hover(false) }));
}

TEST(SetupHook, WithoutAQuickAddWindowTheFocusBarIsStillSetUp)
{
    HeadlessApplication app;
    panels::PanelManager manager;
    setup::when_ready(app, manager, { main_window, focus_bar_window });
    EXPECT_EQ(manager.get("quick-add"), nullptr);
    ASSERT_NE(manager.get("focus-bar"), nullptr);
    ASSERT_NE(manager.get("focus-bar")->event_handler(), nullptr);

    app.window("focus-bar")->show();
    app.move_pointer({ 1, 1 }); // the focus bar sits at the top-left corner
    EXPECT_EQ(hover_events(app), std::vector { hover(true) });
}

TEST(SetupHook, WithoutAFocusBarWindowNoHoverIsEverSent)
{
    HeadlessApplication app;
    panels::PanelManager manager;
    setup::when_ready(app, manager, { main_window, quick_add_window });
    EXPECT_NE(manager.get("quick-add"), nullptr);
    EXPECT_EQ(manager.get("focus-bar"), nullptr);
    app.window("quick-add")->show();
    // The middle point is far away, so the pointer leaves the quick-add panel and comes back;
    // neither crossing may send a hover event.
    for (platform::Point at : { platform::Point { 5, 5 }, { 3000, 3000 }, { 5, 5 } })
        app.move_pointer(at);
    EXPECT_TRUE(hover_events(app).empty());
}

TEST(SetupHook, DeepLinksCauseNoNativeAction)
{
    HeadlessApplication app;
    panels::PanelManager manager;
    setup::when_ready(app, manager, { main_window, quick_add_window, focus_bar_window });
    // Drops what setup itself recorded, so that the count of 4 below is exactly the four events
    // emitted here and an answer would raise it.
    app.clear_events();
    for (Json payload : { Json("[\"quorvel://kanban\"]"), Json("not json ["), Json(42), Json::array({ "quorvel://x" }) })
        app.emit("deep-link://new-url", payload);
    EXPECT_EQ(app.events().size(), 4u) << "nothing is sent in answer";
    EXPECT_EQ(app.keyboard_window(), "main");
    EXPECT_FALSE(app.window("quick-add")->is_visible());
}

TEST(SetupHookDeathTest, TheHoverDelegateStopsTheProcessOffTheMainThread)
{
    HeadlessApplication app;
    auto* window = *app.create_window(focus_bar_window);
    auto panel = *panels::convert_to_panel<panels::FocusBarPanel>(app, *window);
    // The statement runs in a child process. If the call returned, the child would exit with 0
    // instead of 101 and the test would fail; the pattern is matched against the child's stderr.
    EXPECT_EXIT(
        {
            std::thread([&] { setup::setup_focus_bar_panel(panel, app); }).join();
            std::exit(0);
        },
        testing::ExitedWithCode(101), "^Must be on main thread\n$");
}

TEST(ReopenMain, BringsMainBackMadeAnewWhenItWasClosed)
{
    HeadlessApplication app;
    panels::PanelManager manager;
    setup::when_ready(app, manager, { main_window, quick_add_window, focus_bar_window });

    app.window("main")->close();
    app.run_pending();
    ASSERT_EQ(app.window("main"), nullptr);
    setup::reopen_main(app, main_window);
    ASSERT_NE(app.window("main"), nullptr);
    EXPECT_TRUE(app.window("main")->is_visible());
    EXPECT_EQ(app.keyboard_window(), "main");
    // Main was first after setup and is now last, which shows a new window was added to the list.
    EXPECT_EQ(app.window_labels(), (std::vector<std::string> { "quick-add", "focus-bar", "main" }));

    // Still open but hidden: shown and focused, not made twice.
    app.window("main")->hide();
    setup::reopen_main(app, main_window);
    EXPECT_TRUE(app.window("main")->is_visible());
    EXPECT_EQ(app.keyboard_window(), "main");
    EXPECT_EQ(app.window_labels().size(), 3u);
}
