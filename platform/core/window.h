#pragma once

#include "geometry.h"

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace quorvel::platform {

// What a window is made from. Attributes without a Linux form are not here.
struct WindowOptions {
    std::string label;
    // Page path inside the shell's origin ("index.html", "/calendar"), or a full URL.
    std::string url { "index.html" };
    std::string title;
    Size size { 800, 600 };
    std::optional<Size> min_size;
    bool center { false };
    bool resizable { true };
    bool decorations { true };
    bool visible { true };
    bool always_on_top { false };
    bool visible_on_all_workspaces { false };
    bool skip_taskbar { false };
    bool transparent { false };
    // Takes the keyboard focus when it is first shown.
    bool focus { true };
    // Can take the keyboard focus at all.
    bool focusable { true };
};

// What the window plugin reports about a window beyond its frame.
struct WindowState {
    std::string title;
    bool maximized { false };
    bool minimized { false };
    bool fullscreen { false };
    bool focused { false };
    bool decorated { true };
    bool resizable { true };
    bool closable { true };
    bool enabled { true };
    bool always_on_top { false };
    // "light" or "dark": the theme the window is drawn with.
    std::string theme { "light" };
};

// How a floating panel sits among the other windows.
struct PanelStyle {
    // 0 is a normal window; anything above stays over normal and floating windows.
    int level { 0 };
    // Undecorated, and never activates the program by being shown or clicked.
    bool non_activating { false };
    // Whether a non-activating panel may hold the keyboard: it then takes it
    // only when focused explicitly; otherwise it never does.
    bool takes_keyboard { true };
    // Shown on every workspace, and beside full-screen windows.
    bool all_workspaces { false };
    // Kept on screen while the program is inactive.
    bool stays_when_inactive { true };
    bool operator==(PanelStyle const&) const = default;
};

class Window {
public:
    virtual ~Window() = default;

    virtual std::string const& label() const = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    // Brings the window forward and gives it the keyboard (unless it is a panel that never takes it).
    virtual void focus() = 0;
    virtual bool is_visible() const = 0;

    // For a window that must never be seen half drawn (a panel over the whole screen).
    // show_veiled() maps it at once, so that its page lays out and draws and the keyboard can
    // go to it, but keeps it off the screen's pixels and lets the pointer through;
    // reveal_when_drawn() lifts the veil once the page has drawn what it was told before the
    // call, or after `limit` at the latest. A backend without the means shows at once.
    virtual void show_veiled() { show(); }
    virtual void reveal_when_drawn(std::chrono::milliseconds /* limit */) { }
    // Lets a hidden window's page lay out and draw once, out of sight, so that its first
    // showing draws as fast as the later ones. Stays hidden; a show meanwhile takes over.
    virtual void draw_out_of_sight(std::chrono::milliseconds /* limit */) { }

    virtual Rect frame() const = 0;
    virtual void set_frame(Rect) = 0;

    // Runs a script in the window's page. The callback, when given, gets the
    // script's value as JSON text, or the error text of a script that threw.
    virtual void evaluate_script(std::string const& script,
        std::function<void(std::expected<std::string, std::string>)> done = {})
        = 0;

    // Called each time the window's page has finished loading.
    virtual void set_load_handler(std::function<void()>) = 0;

    // Panel behaviour; the backend gives each setting its native form.
    virtual void set_panel_style(PanelStyle) = 0;
    virtual PanelStyle panel_style() const = 0;

    // Called when the pointer enters or leaves the window (once per crossing).
    virtual void set_hover_handler(std::function<void(bool inside)>) = 0;

    // Starts a window move from the last primary-button press, and toggles maximisation.
    virtual void start_dragging() = 0;
    virtual void toggle_maximize() = 0;

    virtual void close() = 0;

    // The backend's view of the window; nullopt where a backend has none.
    virtual std::optional<WindowState> state() const { return std::nullopt; }
};

}
