#pragma once

#include "../core/application.h"
#include "gobject_ptr.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::platform::gtk {

class GtkBackend;

// One top-level GTK window holding one web view, as the program's Window.
class GtkWebWindow final : public Window {
public:
    GtkWebWindow(GtkBackend&, WindowOptions, std::string start_uri, GtkWidget* window, WebKitWebView* view,
        GObjectPtr<WebKitUserContentManager> content);
    ~GtkWebWindow() override;

    std::string const& label() const override { return m_options.label; }

    // What every document of this window starts with; the current one keeps what it had.
    void set_bootstrap(std::string const& bootstrap);

    // A transparent window shows the desktop beneath it only while the display
    // composites; otherwise its clear pixels come out black, so it is drawn
    // opaque. A window that has a native window already gets a new one.
    void use_compositing(bool composited);

    GtkWidget* widget() const { return m_window; }
    WebKitWebView* view() const { return m_view; }
    WebKitUserContentManager* content() const { return m_content.get(); }
    WindowOptions const& options() const { return m_options; }
    std::string const& start_uri() const { return m_start_uri; }
    void mark_destroyed() { m_destroyed = true; }
    GtkBackend& backend() const { return m_backend; }

    // Changes each time a new document replaces the page, so that answers
    // meant for the page before never reach the one after.
    std::uint64_t generation() const { return m_generation; }
    // Returns the number of the document that the new one replaces (0 for none).
    std::uint64_t document_committed() { return m_generation++; }

    void show() override;
    void hide() override;
    void focus() override;
    // A window drawing out of sight is hidden as far as anyone asking knows.
    bool is_visible() const override { return gtk_widget_get_visible(m_window) && !m_out_of_sight; }
    void show_veiled() override;
    void reveal_when_drawn(std::chrono::milliseconds limit) override;
    void draw_out_of_sight(std::chrono::milliseconds limit) override;
    Rect frame() const override;
    void set_frame(Rect frame) override;
    void evaluate_script(std::string const& script, std::function<void(std::expected<std::string, std::string>)> done) override;

    void set_load_handler(std::function<void()> handler) override { m_load_handler = std::move(handler); }
    void page_loaded();

    void set_panel_style(PanelStyle style) override;
    PanelStyle panel_style() const override { return m_panel_style; }

    void set_hover_handler(std::function<void(bool)> handler) override { m_hover_handler = std::move(handler); }
    void pointer_crossed(bool inside);

    void remember_press(GdkEventButton const* event);
    void start_dragging() override;
    void toggle_maximize() override;
    void close() override { gtk_window_close(GTK_WINDOW(m_window)); }
    std::optional<WindowState> state() const override;

    // The window moved: pages follow their window through "tauri://move".
    std::optional<Point> moved();

private:
    static bool dark_theme();

    // Maps the window the way its style asks: raised and focused, or as a panel that does not activate.
    void map_window();
    // Takes the window's pixels off the screen and lets the pointer through, or gives them back.
    void set_veiled(bool veiled);
    // Ends a draw out of sight: the window keeps its veil and is mapped, now as a real showing.
    void stop_drawing_out_of_sight();
    void apply_focus_rules();
    // Starts a new showing or hiding: an earlier turn's wait then does nothing, and a draw out
    // of sight ends.
    std::uint64_t new_turn();
    // Calls `then` once the page has drawn what it was told so far, or after `limit`; never
    // after the window is gone.
    void when_drawn(std::chrono::milliseconds limit, std::function<void()> then);

    struct Press {
        int button { 0 };
        int x_root { 0 };
        int y_root { 0 };
        guint32 time { 0 };
    };

    GtkBackend& m_backend;
    WindowOptions m_options;
    std::string m_start_uri;
    GtkWidget* m_window { nullptr };
    WebKitWebView* m_view { nullptr };
    GObjectPtr<WebKitUserContentManager> m_content;
    bool m_destroyed { false };
    bool m_keep_above { false };
    PanelStyle m_panel_style;
    bool m_pointer_inside { false };
    Press m_last_press;
    std::uint64_t m_generation { 0 };
    std::optional<Point> m_last_position;
    std::function<void()> m_load_handler;
    std::function<void(bool)> m_hover_handler;
    bool m_veiled { false };
    bool m_out_of_sight { false };
    // Each showing or hiding starts a new turn; a wait of an earlier turn then does nothing.
    std::uint64_t m_show_turn { 0 };
    // Expires with the window, for the waits that may end after it.
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
};

}
