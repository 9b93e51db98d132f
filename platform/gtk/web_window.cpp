#include "web_window.h"

#include "backend.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

namespace quorvel::platform::gtk {

namespace {

    struct CairoRegionDestroy {
        void operator()(cairo_region_t* region) const { cairo_region_destroy(region); }
    };

    // Settles once the document has not changed for two frames and one frame more has been
    // drawn: what the page was told before is then in the view's last frame. Changes of
    // attributes and styles are not counted, so a running animation does not hold it up.
    constexpr char const* drawn_script = R"js(
        const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
        let changed = false;
        const watcher = new MutationObserver(() => { changed = true; });
        watcher.observe(document, { childList: true, subtree: true, characterData: true });
        try {
            await document.fonts.ready;
            for (let quiet = 0; quiet < 2; ) {
                changed = false;
                await frame();
                quiet = changed ? 0 : quiet + 1;
            }
            await frame();
        } finally {
            watcher.disconnect();
        }
        return true;
    )js";

}

GtkWebWindow::GtkWebWindow(GtkBackend& backend, WindowOptions options, std::string start_uri, GtkWidget* window, WebKitWebView* view,
    GObjectPtr<WebKitUserContentManager> content)
    : m_backend(backend)
    , m_options(std::move(options))
    , m_start_uri(std::move(start_uri))
    , m_window(window)
    , m_view(view)
    , m_content(std::move(content))
    , m_keep_above(m_options.always_on_top)
{
}

GtkWebWindow::~GtkWebWindow()
{
    if (m_window && !m_destroyed) {
        // Our own handlers must not see a destruction we started.
        g_signal_handlers_disconnect_by_data(m_window, this);
        g_signal_handlers_disconnect_by_data(m_view, this);
        gtk_widget_destroy(m_window);
    }
}

void GtkWebWindow::set_bootstrap(std::string const& bootstrap)
{
    webkit_user_content_manager_remove_all_scripts(m_content.get());
    auto* script = webkit_user_script_new(bootstrap.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(m_content.get(), script);
    webkit_user_script_unref(script);
}

void GtkWebWindow::use_compositing(bool composited)
{
    if (!m_options.transparent)
        return;
    auto* screen = gtk_widget_get_screen(m_window);
    auto* rgba = composited ? gdk_screen_get_rgba_visual(screen) : nullptr;
    auto* visual = rgba ? rgba : gdk_screen_get_system_visual(screen);
    if (gtk_widget_get_visual(m_window) != visual) {
        bool shown = gtk_widget_get_visible(m_window);
        std::optional<Rect> placed;
        if (gtk_widget_get_realized(m_window)) {
            // The new native window goes where the old one was, at its size.
            placed = frame();
            gtk_widget_hide(m_window);
            gtk_widget_unrealize(m_window);
        }
        gtk_widget_set_visual(m_window, visual);
        if (placed)
            set_frame(*placed);
        // As it was: a veil or a draw out of sight goes on (GTK gives the new native window the shapes).
        if (shown)
            map_window();
    }
    gtk_widget_set_app_paintable(m_window, rgba != nullptr);
    GdkRGBA const clear { 0, 0, 0, 0 }, white { 1, 1, 1, 1 };
    webkit_web_view_set_background_color(m_view, rgba ? &clear : &white);
}

void GtkWebWindow::map_window()
{
    if (m_panel_style.non_activating || m_out_of_sight)
        gtk_widget_show(m_window);
    else
        gtk_window_present(GTK_WINDOW(m_window));
}

std::uint64_t GtkWebWindow::new_turn()
{
    stop_drawing_out_of_sight();
    return ++m_show_turn;
}

void GtkWebWindow::show()
{
    new_turn();
    set_veiled(false);
    map_window();
}

void GtkWebWindow::hide()
{
    new_turn();
    gtk_widget_hide(m_window);
    set_veiled(false);
}

void GtkWebWindow::show_veiled()
{
    if (gtk_widget_get_visible(m_window) && !m_out_of_sight && !m_veiled) {
        // On screen already: nothing to wait for.
        show();
        return;
    }
    new_turn();
    set_veiled(true);
    map_window();
}

void GtkWebWindow::reveal_when_drawn(std::chrono::milliseconds limit)
{
    if (!m_veiled || m_out_of_sight)
        return;
    when_drawn(limit, [this, turn = m_show_turn] {
        if (turn == m_show_turn)
            set_veiled(false);
    });
}

void GtkWebWindow::draw_out_of_sight(std::chrono::milliseconds limit)
{
    // Out of sight only where the veil hides it; elsewhere it would be seen.
    if (gtk_widget_get_visible(m_window) || !GDK_IS_X11_DISPLAY(gtk_widget_get_display(m_window)))
        return;
    auto turn = new_turn();
    m_out_of_sight = true;
    apply_focus_rules();
    set_veiled(true);
    map_window();
    when_drawn(limit, [this, turn] {
        if (turn == m_show_turn)
            hide();
    });
}

void GtkWebWindow::stop_drawing_out_of_sight()
{
    if (!m_out_of_sight)
        return;
    m_out_of_sight = false;
    apply_focus_rules();
}

void GtkWebWindow::set_veiled(bool veiled)
{
    if (veiled == m_veiled)
        return;
    // An empty shape is an X11 means; elsewhere the window shows at once, as before.
    if (veiled && !GDK_IS_X11_DISPLAY(gtk_widget_get_display(m_window)))
        return;
    m_veiled = veiled;
    std::unique_ptr<cairo_region_t, CairoRegionDestroy> nothing(veiled ? cairo_region_create() : nullptr);
    // GTK keeps the shapes and gives them again to a native window made later.
    gtk_widget_shape_combine_region(m_window, nothing.get());
    gtk_widget_input_shape_combine_region(m_window, nothing.get());
}

void GtkWebWindow::when_drawn(std::chrono::milliseconds limit, std::function<void()> then)
{
    // Whichever comes first, the page's answer or the limit, calls `then`; the other finds it done.
    struct Wait {
        std::weak_ptr<bool> alive;
        std::function<void()> then;
        bool done { false };
        void finish()
        {
            if (std::exchange(done, true) || alive.expired())
                return;
            then();
        }
    };
    auto wait = std::make_shared<Wait>(Wait { m_alive, std::move(then) });

    g_timeout_add_full(G_PRIORITY_DEFAULT, guint(limit.count()), +[](gpointer data) -> gboolean {
        (*static_cast<std::shared_ptr<Wait>*>(data))->finish();
        return G_SOURCE_REMOVE;
    }, new std::shared_ptr<Wait>(wait), +[](gpointer data) { delete static_cast<std::shared_ptr<Wait>*>(data); });

    webkit_web_view_call_async_javascript_function(m_view, drawn_script, -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<Wait>> wait(static_cast<std::shared_ptr<Wait>*>(data));
            GError* raw_error = nullptr;
            auto value = adopt(webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw_error));
            GErrorPtr error(raw_error);
            // A page that cannot answer (a new document, a script error) waits out the limit instead.
            if (!error)
                (*wait)->finish();
        },
        new std::shared_ptr<Wait>(wait));
}

Rect GtkWebWindow::frame() const
{
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(GTK_WINDOW(m_window), &x, &y);
    gtk_window_get_size(GTK_WINDOW(m_window), &width, &height);
    return { double(x), double(y), double(width), double(height) };
}

void GtkWebWindow::set_frame(Rect frame)
{
    gtk_window_move(GTK_WINDOW(m_window), int(frame.x), int(frame.y));
    gtk_window_resize(GTK_WINDOW(m_window), std::max(1, int(frame.width)), std::max(1, int(frame.height)));
}

void GtkWebWindow::evaluate_script(std::string const& script, std::function<void(std::expected<std::string, std::string>)> done)
{
    auto* callback = done ? new std::function<void(std::expected<std::string, std::string>)>(std::move(done)) : nullptr;
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(std::expected<std::string, std::string>)>> callback(
                static_cast<std::function<void(std::expected<std::string, std::string>)>*>(data));
            GError* raw_error = nullptr;
            auto value = adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &raw_error));
            GErrorPtr error(raw_error);
            if (!callback)
                return;
            if (error) {
                (*callback)(std::unexpected(std::string(error->message)));
                return;
            }
            GCharPtr json(value && !jsc_value_is_undefined(value.get()) ? jsc_value_to_json(value.get(), 0) : nullptr);
            (*callback)(std::string(json ? json.get() : "null"));
        },
        callback);
}

void GtkWebWindow::page_loaded()
{
    if (m_load_handler)
        m_load_handler();
}

void GtkWebWindow::apply_focus_rules()
{
    auto* window = GTK_WINDOW(m_window);
    auto const& style = m_panel_style;
    // Drawing out of sight, the window must not take the keyboard from the program in use.
    gtk_window_set_accept_focus(window, !m_out_of_sight && m_options.focusable && (!style.non_activating || style.takes_keyboard));
    gtk_window_set_focus_on_map(window, !m_out_of_sight && !style.non_activating && m_options.focus);
}

void GtkWebWindow::set_panel_style(PanelStyle style)
{
    m_panel_style = style;
    auto* window = GTK_WINDOW(m_window);
    m_keep_above = style.level > 0 || m_options.always_on_top;
    gtk_window_set_keep_above(window, m_keep_above);
    gtk_window_set_decorated(window, !style.non_activating && m_options.decorations);
    apply_focus_rules();
    bool sticky = style.all_workspaces || m_options.visible_on_all_workspaces;
    if (sticky)
        gtk_window_stick(window);
    else
        gtk_window_unstick(window);
    gtk_window_set_skip_taskbar_hint(window, style.all_workspaces || m_options.skip_taskbar);
    gtk_window_set_skip_pager_hint(window, style.all_workspaces || m_options.skip_taskbar);
    // X11 keeps every window on screen while the program is inactive:
    // stays_when_inactive needs nothing here.
}

void GtkWebWindow::pointer_crossed(bool inside)
{
    // GTK reports crossings into and out of child widgets too; only a change
    // of the window-level state counts.
    if (inside == m_pointer_inside)
        return;
    m_pointer_inside = inside;
    if (m_hover_handler)
        m_hover_handler(inside);
}

void GtkWebWindow::remember_press(GdkEventButton const* event)
{
    if (event->button != 1)
        return;
    m_last_press = { int(event->button), int(event->x_root), int(event->y_root), event->time };
}

void GtkWebWindow::start_dragging()
{
    if (!m_last_press.button)
        return;
    gtk_window_begin_move_drag(GTK_WINDOW(m_window), m_last_press.button, m_last_press.x_root, m_last_press.y_root,
        m_last_press.time);
}

void GtkWebWindow::toggle_maximize()
{
    if (gtk_window_is_maximized(GTK_WINDOW(m_window)))
        gtk_window_unmaximize(GTK_WINDOW(m_window));
    else
        gtk_window_maximize(GTK_WINDOW(m_window));
}

std::optional<WindowState> GtkWebWindow::state() const
{
    auto* window = GTK_WINDOW(m_window);
    auto* gdk_window = gtk_widget_get_window(m_window);
    auto flags = gdk_window ? gdk_window_get_state(gdk_window) : GdkWindowState(0);
    WindowState state;
    state.title = gtk_window_get_title(window) ? gtk_window_get_title(window) : "";
    state.maximized = gtk_window_is_maximized(window);
    state.minimized = (flags & GDK_WINDOW_STATE_ICONIFIED) != 0;
    state.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    state.focused = gtk_window_is_active(window);
    state.decorated = gtk_window_get_decorated(window);
    state.resizable = gtk_window_get_resizable(window);
    state.closable = gtk_window_get_deletable(window);
    state.enabled = gtk_widget_get_sensitive(m_window);
    state.always_on_top = m_keep_above;
    state.theme = dark_theme() ? "dark" : "light";
    return state;
}

std::optional<Point> GtkWebWindow::moved()
{
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(m_window), &x, &y);
    Point position { double(x), double(y) };
    if (m_last_position && *m_last_position == position)
        return std::nullopt;
    m_last_position = position;
    return position;
}

bool GtkWebWindow::dark_theme()
{
    auto* settings = gtk_settings_get_default();
    if (!settings)
        return false;
    gboolean prefer_dark = FALSE;
    gchar* raw_name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &raw_name, nullptr);
    GCharPtr name(raw_name);
    GCharPtr lower(name ? g_ascii_strdown(name.get(), -1) : nullptr);
    return prefer_dark || (lower && std::string_view(lower.get()).find("dark") != std::string_view::npos);
}

void GtkWebWindow::focus()
{
    if (m_out_of_sight) {
        // Asked for by someone: a real showing from here on.
        new_turn();
        set_veiled(false);
    }
    if (m_panel_style.non_activating && !m_panel_style.takes_keyboard) {
        gtk_widget_show(m_window);
        return;
    }
    // With the time of the input that asked for it: a window manager that
    // prevents focus stealing refuses a raise without one (or with an old one).
    gtk_window_present_with_time(GTK_WINDOW(m_window), m_backend.user_time());
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

}
