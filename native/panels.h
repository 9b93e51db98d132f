#pragma once

// Floating panels: the "quick-add" and "focus-bar" windows turned into panels
// that float above every other window, on every workspace, without
// activating the program. A panel handle records the panel's settings and
// hands their meaning to the shell's window; the panel manager keeps one
// handle per window label for the window commands.

#include "platform/core/application.h"

#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

namespace quorvel::panels {

// The panel settings in their numeric form, as both panels get them at start.
inline constexpr int floating_window_level = 3;
inline constexpr int panel_window_level = floating_window_level + 1;
inline constexpr int style_mask_non_activating = 128;
inline constexpr int collection_can_join_all_spaces = 1;
inline constexpr int collection_full_screen_auxiliary = 256;
inline constexpr int panel_collection_behaviour = collection_can_join_all_spaces | collection_full_screen_auxiliary;

// How long a panel shown behind its veil waits for its page to draw before it shows anyway.
inline constexpr std::chrono::milliseconds reveal_limit { 1500 };
// How long a hidden panel may stay mapped out of sight for its page to draw once.
inline constexpr std::chrono::milliseconds out_of_sight_limit { 10'000 };

enum class MouseEventKind { entered, exited, moved, cursor_update };

struct MouseEvent {
    MouseEventKind kind;
};

// The focus bar's hover delegate: four callback slots, empty at first.
class FocusBarEventHandler {
public:
    using Callback = std::function<void(MouseEvent const&)>;

    void set_entered(Callback callback) { m_entered = std::move(callback); }
    void set_exited(Callback callback) { m_exited = std::move(callback); }
    void set_moved(Callback callback) { m_moved = std::move(callback); }
    void set_cursor_update(Callback callback) { m_cursor_update = std::move(callback); }

    void mouse_entered(MouseEvent const& event) { call(m_entered, event); }
    void mouse_exited(MouseEvent const& event) { call(m_exited, event); }
    void mouse_moved(MouseEvent const& event) { call(m_moved, event); }
    void cursor_update(MouseEvent const& event) { call(m_cursor_update, event); }
    // Sends the event to the slot of its kind.
    void handle(MouseEvent const& event);

private:
    // The callback is taken out of its slot for the call and put back after,
    // so a callback that re-enters its own slot finds it empty, and one that
    // stores a replacement into it during the call loses the replacement.
    static void call(Callback& slot, MouseEvent const& event);

    Callback m_entered;
    Callback m_exited;
    Callback m_moved;
    Callback m_cursor_update;
};

class Panel;

namespace detail {
    // The part of a conversion that both panel kinds share.
    std::expected<void, std::string> become_panel(
        std::shared_ptr<Panel> const& panel, platform::Window& window, bool hover_tracking);
}

// A handle of one panel. Shared: the panel manager keeps one reference and
// each lookup hands out another. The window itself belongs to the shell and
// is found by label, so a handle never outlives what it points at.
class Panel {
public:
    virtual ~Panel() = default;
    Panel(Panel const&) = delete;
    Panel& operator=(Panel const&) = delete;

    std::string const& label() const { return m_label; }
    platform::Application& application() const { return m_app; }
    // The shell's window behind the panel; null once the window is gone.
    platform::Window* window() const { return m_app.window(m_label); }

    // Whether the panel may ever hold the keyboard.
    virtual bool can_become_key() const = 0;
    bool is_floating_panel() const { return m_floating; }

    // To the front, whether or not the program is active.
    void show();
    // To the front at once, for the keyboard and for its page to draw, but seen only once
    // reveal_when_drawn() finds the page drawn (at most `reveal_limit` later).
    void show_veiled();
    void reveal_when_drawn();
    void hide();
    bool is_visible() const;
    // Gives the panel the keyboard; does nothing for a panel that never takes it.
    void make_key();

    void set_level(int level);
    void set_style_mask(int mask);
    void set_collection_behaviour(int behaviour);
    void set_hides_on_deactivate(bool hides);
    int level() const { return m_level; }
    int style_mask() const { return m_style_mask; }
    int collection_behaviour() const { return m_collection_behaviour; }
    bool hides_on_deactivate() const { return m_hides_on_deactivate; }

    // Makes the handler the panel's delegate; the handle keeps it alive.
    void install_event_handler(std::shared_ptr<FocusBarEventHandler> handler);
    std::shared_ptr<FocusBarEventHandler> event_handler() const { return m_event_handler; }

    // A mouse event that reached the panel: forwarded to the delegate, if any.
    void forward(MouseEvent const& event);

protected:
    Panel(platform::Application& app, std::string label);

private:
    friend std::expected<void, std::string> detail::become_panel(
        std::shared_ptr<Panel> const&, platform::Window&, bool hover_tracking);
    // The settings as the shell's window understands them.
    platform::PanelStyle style() const;
    void apply_style();

    platform::Application& m_app;
    std::string m_label;
    bool m_floating { false };
    // A plain window's settings until the panel settings are applied.
    int m_level { 0 };
    int m_style_mask { 0 };
    int m_collection_behaviour { 0 };
    bool m_hides_on_deactivate { false };
    std::shared_ptr<FocusBarEventHandler> m_event_handler;
};

// Opens over whatever the user is doing and takes the keyboard for typing.
class QuickAddPanel final : public Panel {
public:
    QuickAddPanel(platform::Application& app, std::string label)
        : Panel(app, std::move(label))
    {
    }
    bool can_become_key() const override { return true; }
};

// The timer pill: never takes the keyboard; reports the pointer entering and leaving.
class FocusBarPanel final : public Panel {
public:
    FocusBarPanel(platform::Application& app, std::string label)
        : Panel(app, std::move(label))
    {
    }
    bool can_become_key() const override { return false; }
};

// One per process: window label to panel handle, behind one mutex held for a
// single insertion or lookup.
class PanelManager {
public:
    // Stores the handle under its label; one already there is replaced.
    void insert(std::shared_ptr<Panel> panel);
    std::shared_ptr<Panel> get(std::string const& label) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Panel>> m_panels;
};

// Turns a shell window into a panel of the given kind, without registering it.
template<typename P>
std::expected<std::shared_ptr<P>, std::string> convert_to_panel(platform::Application& app, platform::Window& window)
{
    auto panel = std::make_shared<P>(app, window.label());
    if (auto done = detail::become_panel(panel, window, std::is_same_v<P, FocusBarPanel>); !done)
        return std::unexpected(done.error());
    return panel;
}

// Converts the window and registers the handle under the window's label.
template<typename P>
std::expected<std::shared_ptr<P>, std::string> convert_and_register(
    PanelManager& manager, platform::Application& app, platform::Window& window)
{
    auto panel = convert_to_panel<P>(app, window);
    if (!panel)
        return panel;
    manager.insert(*panel);
    return panel;
}

}
