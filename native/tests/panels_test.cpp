/*
 * Checks the floating panels and their hover handler against an in-memory application, with no
 * display. The first tests call a FocusBarEventHandler directly to pin down how its callback slots
 * behave during a call. The others turn windows of the headless application into panels, then
 * drive the panel handle and read the effect back from the application: its windows, its keyboard
 * owner and the pointer it moves. The registering variant also files the panel in a PanelManager
 * under its window's label.
 */
#include "panels.h"
#include "platform/headless/headless_application.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::panels;
using platform::headless::HeadlessApplication;

namespace {

MouseEvent entered { MouseEventKind::entered };

// Members are destroyed in reverse order, so the manager lets go of its panels while the
// application still exists.
struct PanelFixture : testing::Test {
    HeadlessApplication app;
    PanelManager manager;

    platform::Window& open(std::string label, platform::Rect frame = { 100, 100, 200, 36 })
    {
        auto* window = *app.create_window({ .label = label, .visible = false });
        // The default frame spans x 100 to 300 and y 100 to 136, so the pointer position (150,
        // 110) used below lies inside it.
        window->set_frame(frame);
        return *window;
    }
};

}

TEST(FocusBarEventHandler, EachEventReachesOnlyItsOwnSlot)
{
    FocusBarEventHandler handler;
    std::vector<MouseEventKind> seen;
    handler.set_entered([&](MouseEvent const& event) { seen.push_back(event.kind); });
    handler.set_cursor_update([&](MouseEvent const& event) { seen.push_back(event.kind); });
    // Exited and moved have no callback here: they must pass silently and not fall through to
    // another slot.
    for (auto kind : { MouseEventKind::entered, MouseEventKind::exited, MouseEventKind::moved, MouseEventKind::cursor_update })
        handler.handle({ kind });
    EXPECT_EQ(seen, (std::vector { MouseEventKind::entered, MouseEventKind::cursor_update }));
}

TEST(FocusBarEventHandler, ACallbackStoredDuringItsOwnCallIsDroppedAndTheOldOneStays)
{
    FocusBarEventHandler handler;
    int old_calls = 0, new_calls = 0;
    handler.set_entered([&](MouseEvent const&) {
        ++old_calls;
        // Replaces the callback that is running. The handler is expected to put the running one
        // back after the call, over this new one, so the second event finds the old callback
        // again: old_calls reaches 2 and new_calls stays 0.
        handler.set_entered([&](MouseEvent const&) { ++new_calls; });
    });
    handler.mouse_entered(entered);
    handler.mouse_entered(entered);
    EXPECT_EQ(old_calls, 2);
    EXPECT_EQ(new_calls, 0);
}

TEST(FocusBarEventHandler, ACallbackThatReentersItsSlotFindsItEmpty)
{
    FocusBarEventHandler handler;
    int calls = 0;
    handler.set_entered([&](MouseEvent const& event) {
        ++calls;
        handler.mouse_entered(event); // would recurse forever if the slot were still full
    });
    // The outer call counts 1 and its nested call finds nothing to run. The next event has to
    // count 2, which fails if the slot was left empty.
    handler.mouse_entered(entered);
    EXPECT_EQ(calls, 1);
    handler.mouse_entered(entered);
    EXPECT_EQ(calls, 2) << "the callback is back in its slot after the call";
}

TEST_F(PanelFixture, ConversionMakesFloatingPanelsAndOnlyTheQuickAddPanelTakesTheKeyboard)
{
    auto quick_add = convert_to_panel<QuickAddPanel>(app, open("quick-add"));
    auto focus_bar = convert_to_panel<FocusBarPanel>(app, open("focus-bar"));
    ASSERT_TRUE(quick_add && focus_bar);
    // Both handles are widened to Panel, as the two panel types differ and the checks are the
    // same.
    for (auto const& panel : { std::shared_ptr<Panel>(*quick_add), std::shared_ptr<Panel>(*focus_bar) }) {
        EXPECT_TRUE(panel->is_floating_panel()) << panel->label();
        panel->set_style_mask(style_mask_non_activating);
    }

    (*focus_bar)->show();
    (*focus_bar)->make_key();
    EXPECT_TRUE((*focus_bar)->is_visible());
    // Tested before the quick-add panel asks for the keyboard: with no owner yet, an empty answer
    // can only mean that the focus bar's make_key was refused.
    EXPECT_EQ(app.keyboard_window(), std::nullopt) << "the focus bar never takes the keyboard";
    EXPECT_FALSE(app.window("focus-bar")->panel_style().takes_keyboard);

    (*quick_add)->show();
    (*quick_add)->make_key();
    EXPECT_EQ(app.keyboard_window(), "quick-add");
}

TEST_F(PanelFixture, TheFourSettingsAreRecordedAndReachTheWindow)
{
    auto panel = convert_to_panel<FocusBarPanel>(app, open("focus-bar"));
    ASSERT_TRUE(panel);
    // The first star opens the expected, the second the shared pointer inside it.
    auto& handle = **panel;
    handle.set_level(panel_window_level);
    handle.set_style_mask(style_mask_non_activating);
    handle.set_collection_behaviour(panel_collection_behaviour);
    handle.set_hides_on_deactivate(false);

    // Written as literals, not as the constants passed in above, so that a change to a constant
    // fails here.
    EXPECT_EQ(handle.level(), 4);
    EXPECT_EQ(handle.style_mask(), 128);
    EXPECT_EQ(handle.collection_behaviour(), 257);
    EXPECT_FALSE(handle.hides_on_deactivate());
    // The window's style is phrased the other way round for one setting: hides_on_deactivate false
    // becomes stays_when_inactive true. takes_keyboard comes from none of the four calls; it goes
    // with the panel's type.
    EXPECT_EQ(app.window("focus-bar")->panel_style(), (platform::PanelStyle {
        .level = 4, .non_activating = true, .takes_keyboard = false, .all_workspaces = true, .stays_when_inactive = true }));
}

TEST_F(PanelFixture, ASecondConversionUnderALabelReplacesTheFirst)
{
    auto& window = open("focus-bar");
    auto first = convert_and_register<FocusBarPanel>(manager, app, window);
    ASSERT_TRUE(first);
    // Weak, so that watching the first panel does not keep it alive.
    std::weak_ptr<Panel> first_handle = *first;
    int first_hovers = 0, second_hovers = 0;
    auto count_into = [](int& counter) {
        auto handler = std::make_shared<FocusBarEventHandler>();
        handler->set_entered([&counter](MouseEvent const&) { ++counter; });
        return handler;
    };
    (*first)->install_event_handler(count_into(first_hovers));
    // Resets the shared pointer inside `first`, not the panel. The test's own reference has to go,
    // or the expiry check below could not pass.
    first->reset();

    auto second = convert_and_register<FocusBarPanel>(manager, app, window);
    ASSERT_TRUE(second);
    (*second)->install_event_handler(count_into(second_hovers));
    EXPECT_EQ(manager.get("focus-bar"), *second);
    EXPECT_TRUE(first_handle.expired()) << "the replaced handle is released";

    window.show();
    // A crossing into the one window both panels were made from: the replaced panel's handler must
    // stay silent and the new one count 1.
    app.move_pointer({ 150, 110 });
    EXPECT_EQ(first_hovers, 0);
    EXPECT_EQ(second_hovers, 1);
    EXPECT_EQ(manager.get("main"), nullptr) << "a label never converted has no panel";
}

TEST_F(PanelFixture, HoverReachesTheDelegateOncePerCrossing)
{
    auto panel = convert_to_panel<FocusBarPanel>(app, open("focus-bar", { 100, 100, 200, 36 }));
    ASSERT_TRUE(panel);
    app.window("focus-bar")->show();
    // This also leaves the pointer inside the panel, which is why the first event recorded later
    // is an exit.
    app.move_pointer({ 150, 110 }); // no delegate yet: nothing to call, nothing breaks

    std::vector<MouseEventKind> seen;
    auto handler = std::make_shared<FocusBarEventHandler>();
    handler->set_entered([&](MouseEvent const& event) { seen.push_back(event.kind); });
    handler->set_exited([&](MouseEvent const& event) { seen.push_back(event.kind); });
    (*panel)->install_event_handler(handler);
    std::weak_ptr<FocusBarEventHandler> installed = handler;
    // Drops the test's reference, so only the panel can still be holding the handler.
    handler.reset();
    EXPECT_FALSE(installed.expired()) << "the panel keeps its delegate alive";

    app.move_pointer({ 10, 10 });
    for (double x : { 100.0, 150.0, 299.0 }) // in, and moves inside
        app.move_pointer({ x, 120 });
    app.move_pointer({ 300, 120 }); // the right edge is outside
    // Traced: leaving for (10, 10) gives exited; x = 100 lies on the left edge, which counts as
    // inside, and gives entered; 150 and 299 add nothing; 300 is 100 + 200, just outside, and
    // gives exited.
    EXPECT_EQ(seen, (std::vector { MouseEventKind::exited, MouseEventKind::entered, MouseEventKind::exited }));

    (*panel)->install_event_handler(std::make_shared<FocusBarEventHandler>());
    EXPECT_TRUE(installed.expired()) << "a newly installed handler releases the previous one";
}

TEST_F(PanelFixture, AHandleWhoseWindowIsGoneDoesNothing)
{
    auto panel = convert_to_panel<QuickAddPanel>(app, open("quick-add"));
    ASSERT_TRUE(panel);
    app.window("quick-add")->close();
    // Lets work queued by the close finish, so the calls below meet a handle that has outlived its
    // window.
    app.run_pending();
    (*panel)->show();
    (*panel)->make_key();
    (*panel)->set_level(panel_window_level);
    EXPECT_FALSE((*panel)->is_visible());
    EXPECT_EQ(app.keyboard_window(), std::nullopt);
}

TEST_F(PanelFixture, AWindowOfAnotherShellIsRefused)
{
    HeadlessApplication other;
    // The label is an ordinary one for a quick-add panel; what is wrong is that the window belongs
    // to `other` while the conversion is asked of `app`.
    auto* stranger = *other.create_window({ .label = "quick-add" });
    auto panel = convert_and_register<QuickAddPanel>(manager, app, *stranger);
    ASSERT_FALSE(panel);
    // Only the label is looked for, which leaves the message's wording free to change.
    EXPECT_NE(panel.error().find("quick-add"), std::string::npos);
    EXPECT_EQ(manager.get("quick-add"), nullptr) << "nothing is registered on failure";
}
