#include "gtk_application.h"

#include "bridge/bridge_script.h"
#include "compat.h"
#include "core/bridge_message.h"
#include "core/commands.h"
#include "gobject_ptr.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <thread>
#include <utility>

namespace quorvel::platform::gtk {

namespace {

class GtkBackend;

// Queues work on the main loop. Always through an idle source: GLib runs an
// invoke inline on the calling thread when nobody owns the main context (before
// the loop starts, after it ends), and this work must never run on a pool thread.
void post_to_main(std::function<void()> task)
{
    g_idle_add_full(G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes)
{
    return std::ranges::any_of(prefixes, [&](std::string_view prefix) { return text.starts_with(prefix); });
}

// The web process's memory at which WebKit starts to free caches, in MB.
constexpr guint web_process_memory_limit_mb = 256;

// A value as a script literal. Text that is not UTF-8 (an error read from
// elsewhere) is written with replacement characters instead of failing.
std::string script_json(Json const& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The addresses a page may send to the default browser.
bool opens_externally(std::string_view uri)
{
    return starts_with_any(uri, { "http://", "https://", "mailto:", "tel:" });
}

class GtkWebWindow final : public Window {
public:
    GtkWebWindow(GtkBackend& backend, WindowOptions options, std::string start_uri, GtkWidget* window, WebKitWebView* view,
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

    ~GtkWebWindow() override
    {
        if (m_window && !m_destroyed) {
            // Our own handlers must not see a destruction we started.
            g_signal_handlers_disconnect_by_data(m_window, this);
            g_signal_handlers_disconnect_by_data(m_view, this);
            gtk_widget_destroy(m_window);
        }
    }

    std::string const& label() const override { return m_options.label; }

    // What every document of this window starts with; the current one keeps what it had.
    void set_bootstrap(std::string const& bootstrap)
    {
        webkit_user_content_manager_remove_all_scripts(m_content.get());
        auto* script = webkit_user_script_new(bootstrap.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(m_content.get(), script);
        webkit_user_script_unref(script);
    }

    // A transparent window shows the desktop beneath it only while the display
    // composites; otherwise its clear pixels come out black, so it is drawn
    // opaque. A window that has a native window already gets a new one.
    void use_compositing(bool composited)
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
            if (shown)
                show();
        }
        gtk_widget_set_app_paintable(m_window, rgba != nullptr);
        GdkRGBA const clear { 0, 0, 0, 0 }, white { 1, 1, 1, 1 };
        webkit_web_view_set_background_color(m_view, rgba ? &clear : &white);
    }

    GtkWidget* widget() const { return m_window; }
    WebKitWebView* view() const { return m_view; }
    WindowOptions const& options() const { return m_options; }
    std::string const& start_uri() const { return m_start_uri; }
    void mark_destroyed() { m_destroyed = true; }
    GtkBackend& backend() const { return m_backend; }

    // Changes each time a new document replaces the page, so that answers
    // meant for the page before never reach the one after.
    std::uint64_t generation() const { return m_generation; }
    // Returns the number of the document that the new one replaces (0 for none).
    std::uint64_t document_committed() { return m_generation++; }

    void show() override
    {
        if (m_panel_style.non_activating)
            gtk_widget_show(m_window);
        else
            gtk_window_present(GTK_WINDOW(m_window));
    }

    void hide() override { gtk_widget_hide(m_window); }

    void focus() override;

    bool is_visible() const override { return gtk_widget_get_visible(m_window); }

    Rect frame() const override
    {
        int x = 0, y = 0, width = 0, height = 0;
        gtk_window_get_position(GTK_WINDOW(m_window), &x, &y);
        gtk_window_get_size(GTK_WINDOW(m_window), &width, &height);
        return { double(x), double(y), double(width), double(height) };
    }

    void set_frame(Rect frame) override
    {
        gtk_window_move(GTK_WINDOW(m_window), int(frame.x), int(frame.y));
        gtk_window_resize(GTK_WINDOW(m_window), std::max(1, int(frame.width)), std::max(1, int(frame.height)));
    }

    void evaluate_script(std::string const& script, std::function<void(std::expected<std::string, std::string>)> done) override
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

    void set_load_handler(std::function<void()> handler) override { m_load_handler = std::move(handler); }
    void page_loaded()
    {
        if (m_load_handler)
            m_load_handler();
    }

    void set_panel_style(PanelStyle style) override
    {
        m_panel_style = style;
        auto* window = GTK_WINDOW(m_window);
        m_keep_above = style.level > 0 || m_options.always_on_top;
        gtk_window_set_keep_above(window, m_keep_above);
        gtk_window_set_decorated(window, !style.non_activating && m_options.decorations);
        gtk_window_set_accept_focus(window, m_options.focusable && (!style.non_activating || style.takes_keyboard));
        gtk_window_set_focus_on_map(window, !style.non_activating && m_options.focus);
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

    PanelStyle panel_style() const override { return m_panel_style; }

    void set_hover_handler(std::function<void(bool)> handler) override { m_hover_handler = std::move(handler); }
    void pointer_crossed(bool inside)
    {
        // GTK reports crossings into and out of child widgets too; only a change
        // of the window-level state counts.
        if (inside == m_pointer_inside)
            return;
        m_pointer_inside = inside;
        if (m_hover_handler)
            m_hover_handler(inside);
    }

    void remember_press(GdkEventButton const* event)
    {
        if (event->button != 1)
            return;
        m_last_press = { int(event->button), int(event->x_root), int(event->y_root), event->time };
    }

    void start_dragging() override
    {
        if (!m_last_press.button)
            return;
        gtk_window_begin_move_drag(GTK_WINDOW(m_window), m_last_press.button, m_last_press.x_root, m_last_press.y_root,
            m_last_press.time);
    }

    void toggle_maximize() override
    {
        if (gtk_window_is_maximized(GTK_WINDOW(m_window)))
            gtk_window_unmaximize(GTK_WINDOW(m_window));
        else
            gtk_window_maximize(GTK_WINDOW(m_window));
    }

    void close() override { gtk_window_close(GTK_WINDOW(m_window)); }

    std::optional<WindowState> state() const override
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

    // The window moved: pages follow their window through "tauri://move".
    std::optional<Point> moved()
    {
        int x = 0, y = 0;
        gtk_window_get_position(GTK_WINDOW(m_window), &x, &y);
        Point position { double(x), double(y) };
        if (m_last_position && *m_last_position == position)
            return std::nullopt;
        m_last_position = position;
        return position;
    }

private:
    static bool dark_theme()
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
};

class GtkBackend final : public Application {
public:
    void note_user_time(std::uint32_t time) override
    {
        if (time != 0)
            m_user_time = time;
    }

    // The time a window brought forward now carries: the event being handled,
    // else the latest user input the shell knows of.
    std::uint32_t user_time() const
    {
        auto now = gtk_get_current_event_time();
        return now != GDK_CURRENT_TIME ? now : m_user_time;
    }

    explicit GtkBackend(GtkBackendOptions options)
        : m_options(std::move(options))
        , m_registry(std::move(m_options.plugins))
        , m_main_thread(std::this_thread::get_id())
        , m_task_pool(std::make_unique<TaskPool>())
        , m_token(std::make_shared<GtkBackend*>(this))
    {
        auto flags = m_options.single_instance ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE;
        if (m_options.on_open)
            flags = GApplicationFlags(flags | G_APPLICATION_HANDLES_OPEN);
        m_app = adopt(gtk_application_new(m_options.application_id.c_str(), GApplicationFlags(flags)));
        g_signal_connect(m_app.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
            static_cast<GtkBackend*>(self)->activated();
        }), this);
        g_signal_connect(m_app.get(), "open", G_CALLBACK(+[](GApplication*, GFile** files, gint count, gchar*, gpointer self) {
            std::vector<std::string> uris;
            for (gint i = 0; i < count; ++i) {
                GCharPtr uri(g_file_get_uri(files[i]));
                if (uri)
                    uris.emplace_back(uri.get());
            }
            static_cast<GtkBackend*>(self)->opened(uris);
        }), this);
    }

    ~GtkBackend() override
    {
        // Work on the pool is told to stop and the windows go at once, so the
        // program leaves the screen whatever a request still waits for; then
        // the pool's work ends while every other member is alive. Its answers,
        // and all main-loop work queued for this backend, are dropped once the
        // token is gone. Windows go before the context and the application
        // they live in.
        if (m_compositing_watched) {
            if (auto* screen = gdk_screen_get_default())
                g_signal_handlers_disconnect_by_data(screen, this);
        }
        m_task_pool->request_stop();
        m_windows.clear();
        m_task_pool.reset();
        m_token.reset();
    }

    Window* window(std::string const& label) override
    {
        auto it = m_windows.find(label);
        return it == m_windows.end() ? nullptr : it->second.get();
    }

    std::vector<std::string> window_labels() const override
    {
        std::vector<std::string> labels;
        for (auto const& label : m_creation_order) {
            if (m_windows.contains(label))
                labels.push_back(label);
        }
        return labels;
    }

    std::expected<Window*, std::string> create_window(WindowOptions const& options) override
    {
        if (m_windows.contains(options.label))
            return std::unexpected("A window labelled \"" + options.label + "\" already exists");
        ensure_context();

        watch_compositing();
        auto content = adopt(webkit_user_content_manager_new());

        // Views after the first are related to it: one web process serves all
        // windows, and they share the context's origin and storage.
        WebKitWebView* first = m_windows.empty() ? nullptr : m_first_view;
        auto* view = first
            ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first, "user-content-manager", content.get(), nullptr))
            : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(), "user-content-manager", content.get(), nullptr));
        if (!first)
            m_first_view = view;

        auto* settings = webkit_web_view_get_settings(view);
        GCharPtr user_agent(g_strdup_printf("%s %s", webkit_settings_get_user_agent(settings), m_options.user_agent_mark.c_str()));
        webkit_settings_set_user_agent(settings, user_agent.get());
        webkit_settings_set_enable_developer_extras(settings, g_getenv("QUORVEL_DEVTOOLS") != nullptr);
        // Every window.open reaches the navigation policy, which opens web and
        // mail addresses in the default browser and never a window of its own.
        webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
        // Going back never returns to a page kept whole in memory: the pages are served locally.
        webkit_settings_set_enable_page_cache(settings, FALSE);

        auto* widget = gtk_application_window_new(m_app.get());
        auto* gtk_window = GTK_WINDOW(widget);
        gtk_window_set_title(gtk_window, options.title.c_str());
        gtk_window_set_default_size(gtk_window, int(options.size.width), int(options.size.height));
        if (!options.resizable) {
            // A fixed-size window takes its size from its content's request.
            gtk_widget_set_size_request(GTK_WIDGET(view), int(options.size.width), int(options.size.height));
        }
        if (options.min_size) {
            GdkGeometry hints {};
            hints.min_width = int(options.min_size->width);
            hints.min_height = int(options.min_size->height);
            gtk_window_set_geometry_hints(gtk_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
        }
        gtk_window_set_resizable(gtk_window, options.resizable);
        gtk_window_set_decorated(gtk_window, options.decorations);
        gtk_window_set_keep_above(gtk_window, options.always_on_top);
        gtk_window_set_skip_taskbar_hint(gtk_window, options.skip_taskbar);
        gtk_window_set_skip_pager_hint(gtk_window, options.skip_taskbar);
        gtk_window_set_accept_focus(gtk_window, options.focusable);
        gtk_window_set_focus_on_map(gtk_window, options.focus);
        if (options.visible_on_all_workspaces)
            gtk_window_stick(gtk_window);
        if (options.center)
            gtk_window_set_position(gtk_window, GTK_WIN_POS_CENTER);
        gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(view));

        auto start_uri = page_uri(options.url);
        auto* content_manager = content.get();
        auto owned = std::make_unique<GtkWebWindow>(*this, options, start_uri, widget, view, std::move(content));
        auto* handle = owned.get();
        handle->set_bootstrap(bridge_bootstrap(options.label, m_composited));
        handle->use_compositing(m_composited);
        m_windows.emplace(options.label, std::move(owned));
        m_creation_order.erase(std::remove(m_creation_order.begin(), m_creation_order.end(), options.label), m_creation_order.end());
        m_creation_order.push_back(options.label);
        connect_signals(handle, content_manager);

        webkit_web_view_load_uri(view, start_uri.c_str());
        gtk_widget_show(GTK_WIDGET(view));
        if (options.visible)
            handle->show();
        return handle;
    }

    using Application::emit;
    using Application::emit_to;

    void emit(std::string const& event, Json const& payload, std::optional<std::string> const& sender) override
    {
        if (!on_main_thread()) {
            run_on_main([this, event, payload, sender] { emit(event, payload, sender); });
            return;
        }
        for (auto const& listener : m_listeners)
            listener(event, payload);
        for (auto const& label : window_labels())
            deliver(label, event, payload, sender);
    }

    void emit_to(std::string const& label, std::string const& event, Json const& payload,
        std::optional<std::string> const& sender) override
    {
        if (!on_main_thread()) {
            run_on_main([this, label, event, payload, sender] { emit_to(label, event, payload, sender); });
            return;
        }
        for (auto const& listener : m_listeners)
            listener(event, payload);
        deliver(label, event, payload, sender);
    }

    void listen(EventHandler handler) override { m_listeners.push_back(std::move(handler)); }

    void set_command_handler(CommandHandler handler) override { m_command_handler = std::move(handler); }

    PluginRegistry* plugins() override { return &m_registry; }

    void run_on_main(std::function<void()> task) override
    {
        post_to_main([token = std::weak_ptr(m_token), task = std::move(task)] {
            if (token.lock())
                task();
        });
    }

    TaskPool& task_pool() override { return *m_task_pool; }

    std::vector<Screen> screens() const override
    {
        std::vector<Screen> result;
        auto* display = gdk_display_get_default();
        if (!display)
            return result;
        auto* primary = gdk_display_get_primary_monitor(display);
        int count = gdk_display_get_n_monitors(display);
        for (int i = 0; i < count; ++i) {
            auto* monitor = gdk_display_get_monitor(display, i);
            GdkRectangle geometry, workarea;
            gdk_monitor_get_geometry(monitor, &geometry);
            gdk_monitor_get_workarea(monitor, &workarea);
            result.push_back({
                .frame = { double(geometry.x), double(geometry.y), double(geometry.width), double(geometry.height) },
                .work_area = { double(workarea.x), double(workarea.y), double(workarea.width), double(workarea.height) },
                .scale_factor = double(gdk_monitor_get_scale_factor(monitor)),
                .is_primary = primary ? monitor == primary : i == 0,
            });
        }
        return result;
    }

    std::optional<Screen> main_screen() const override
    {
        auto all = screens();
        for (auto const& screen : all) {
            if (screen.is_primary)
                return screen;
        }
        if (all.empty())
            return std::nullopt;
        return all.front();
    }

    Point pointer_location() const override
    {
        auto* display = gdk_display_get_default();
        if (!display)
            return {};
        auto* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        return { double(x), double(y) };
    }

    int run() override
    {
        apply_runtime_workarounds();
        std::vector<char*> argv;
        for (auto& argument : m_options.arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        return g_application_run(G_APPLICATION(m_app.get()), int(argv.size() - 1), argv.size() > 1 ? argv.data() : nullptr);
    }

    void quit() override { g_application_quit(G_APPLICATION(m_app.get())); }

    // A page's message: {"kind":"invoke","id":N,"cmd":"...","args":{...}}.
    void message_from_page(GtkWebWindow& window, std::string const& text)
    {
        auto message = read_page_message(text);
        if (!message) {
            // A page that waits for an answer gets one, also when its call cannot be read.
            std::fprintf(stderr, "[shell] a bridge message could not be read: %s\n", message.error().error.c_str());
            if (message.error().id)
                answer(window.label(), window.generation(), *message.error().id, std::unexpected(message.error().error));
            return;
        }
        auto id = message->id;
        Invocation invocation {
            .window_label = window.label(),
            .command = std::move(message->command),
            .args = std::move(message->args),
            .local = shows_local_page(window),
            .document = window.generation(),
        };
        if (!invocation.local)
            std::fprintf(stderr, "[shell] refused a bridge call from a page outside the shell's origin\n");
        Reply reply = [token = std::weak_ptr(m_token), label = window.label(), generation = window.generation(), id](CommandResult result) {
            post_to_main([token, label, generation, id, result = std::move(result)] {
                if (auto self = token.lock())
                    (*self)->answer(label, generation, id, result);
            });
        };
        m_registry.dispatch(*this, std::move(invocation), std::move(reply), m_command_handler);
    }

    void document_ended(GtkWebWindow& window, std::uint64_t document)
    {
        m_registry.document_ended(*this, window.label(), document);
    }

    void window_destroyed(GtkWebWindow& window)
    {
        window.mark_destroyed();
        document_ended(window, window.generation());
        if (m_first_view == window.view())
            m_first_view = nullptr;
        auto node = m_windows.extract(window.label());
        // The GTK widget is finishing its own destruction; the handle goes once it has.
        run_on_main([holder = std::make_shared<decltype(node)>(std::move(node))] {});
    }

    std::optional<Asset> resolve_asset(std::string_view address) const
    {
        return m_options.assets ? m_options.assets(address) : std::nullopt;
    }

    // The web view never leaves the shell's own pages; a page's request for a
    // new window sends a web or mail address to the default browser instead.
    bool navigation_allowed(GtkWebWindow const& window, std::string_view uri) const
    {
        if (is_local(uri) || uri == window.start_uri())
            return true;
        // Frames that inherit the page's own origin.
        if (uri == "about:blank" || uri == "about:srcdoc" || uri.starts_with("blob:" + origin() + "/"))
            return true;
        return false;
    }

    void new_window_requested(GtkWebWindow& window, std::string const& uri)
    {
        if (!opens_externally(uri)) {
            std::fprintf(stderr, "[shell] refused to open a new window\n");
            return;
        }
        Invocation invocation {
            .window_label = window.label(),
            .command = "plugin:shell|open",
            .args = { { "path", uri } },
            .local = shows_local_page(window),
        };
        m_registry.dispatch(*this, std::move(invocation), [](CommandResult result) {
            if (!result)
                std::fprintf(stderr, "[shell] could not open the link in the default browser: %s\n", result.error().c_str());
        }, m_command_handler);
    }

    void window_moved(GtkWebWindow& window)
    {
        auto position = window.moved();
        if (!position)
            return;
        double scale = gtk_widget_get_scale_factor(window.widget());
        emit_to(window.label(), "tauri://move", { { "x", std::llround(position->x * scale) }, { "y", std::llround(position->y * scale) } });
    }

private:
    bool on_main_thread() const { return std::this_thread::get_id() == m_main_thread; }

    std::string origin() const { return m_options.scheme + "://" + m_options.host; }

    // Follows the display's compositing manager coming and going.
    void watch_compositing()
    {
        if (m_compositing_watched)
            return;
        m_compositing_watched = true;
        auto* screen = gdk_screen_get_default();
        if (!screen)
            return;
        m_composited = gdk_screen_is_composited(screen);
        g_signal_connect(screen, "composited-changed", G_CALLBACK(+[](GdkScreen* screen, gpointer self) {
            static_cast<GtkBackend*>(self)->compositing_changed(gdk_screen_is_composited(screen));
        }), this);
    }

    void compositing_changed(bool composited)
    {
        if (composited == m_composited)
            return;
        m_composited = composited;
        for (auto& [label, window] : m_windows) {
            window->set_bootstrap(bridge_bootstrap(label, composited));
            window->use_compositing(composited);
        }
        emit(std::string(compositing_changed_event), composited);
    }

    bool is_local(std::string_view uri) const
    {
        auto own = origin();
        return uri == own || uri.starts_with(own + "/");
    }

    bool shows_local_page(GtkWebWindow const& window) const
    {
        char const* current = webkit_web_view_get_uri(window.view());
        return current && is_local(current);
    }

    void answer(std::string const& label, std::uint64_t generation, long long id, CommandResult const& result)
    {
        auto it = m_windows.find(label);
        if (it == m_windows.end() || it->second->generation() != generation)
            return;
        auto value = result ? *result : Json(result.error());
        auto script = "window.__TAURI_INTERNALS__&&window.__TAURI_INTERNALS__.resolve(" + std::to_string(id) + ","
            + (result ? "true" : "false") + "," + script_json(value) + ")";
        it->second->evaluate_script(script, {});
    }

    void deliver(std::string const& label, std::string const& event, Json const& payload,
        std::optional<std::string> const& sender)
    {
        auto it = m_windows.find(label);
        // Events carry what only the shell's own pages may see.
        if (it == m_windows.end() || !shows_local_page(*it->second))
            return;
        it->second->evaluate_script("window.__TAURI_INTERNALS__&&window.__TAURI_INTERNALS__.dispatch(" + script_json(Json(event))
            + "," + script_json(payload) + "," + script_json(sender ? Json(*sender) : Json()) + ")", {});
    }

    std::string page_uri(std::string const& page) const
    {
        if (page.find("://") != std::string::npos)
            return page;
        std::string path = page;
        while (!path.empty() && path.front() == '/')
            path.erase(path.begin());
        return origin() + "/" + path;
    }

    void activated()
    {
        bool first = !m_activated;
        if (first)
            start();
        m_activated = true;
        if (m_options.on_activate)
            m_options.on_activate(*this, first);
    }

    void opened(std::vector<std::string> const& uris)
    {
        // Started with addresses: GApplication opens instead of activating.
        if (!m_activated)
            activated();
        if (m_options.on_open)
            m_options.on_open(*this, uris);
    }

    void start()
    {
        if (m_options.default_icon && m_options.default_icon->width > 0 && m_options.default_icon->height > 0
            && m_options.default_icon->rgba.size() == std::size_t(m_options.default_icon->width * m_options.default_icon->height * 4)) {
            auto const& icon = *m_options.default_icon;
            GBytesPtr bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
            auto pixbuf = adopt(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4));
            gtk_window_set_default_icon(pixbuf.get());
        }
        m_registry.setup(*this, m_options.plugin_settings);
    }

    void ensure_context()
    {
        if (m_context)
            return;
        std::string base = m_options.data_directory;
        if (base.empty())
            base = std::string(g_get_user_data_dir()) + "/" + m_options.application_id;
        std::string cache = base + "/cache";
        auto manager = adopt(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER,
            "base-data-directory", base.c_str(), "base-cache-directory", cache.c_str(), nullptr)));
        // Every page is local and small: WebKit's memory is set for a program
        // that shows documents, not for a browser that keeps many sites warm.
        auto* pressure = webkit_memory_pressure_settings_new();
        webkit_memory_pressure_settings_set_memory_limit(pressure, web_process_memory_limit_mb);
        m_context = adopt(WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(),
            "memory-pressure-settings", pressure, nullptr)));
        webkit_memory_pressure_settings_free(pressure);
        webkit_web_context_set_cache_model(m_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        webkit_web_context_register_uri_scheme(m_context.get(), m_options.scheme.c_str(),
            [](WebKitURISchemeRequest* request, gpointer self) {
                static_cast<GtkBackend*>(self)->serve(request);
            },
            this, nullptr);
        auto* security = webkit_web_context_get_security_manager(m_context.get());
        // Secure, so crypto.subtle and the other secure-context APIs work;
        // CORS-enabled, so pages can call the service with credentials.
        webkit_security_manager_register_uri_scheme_as_secure(security, m_options.scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, m_options.scheme.c_str());
    }

    void serve(WebKitURISchemeRequest* request)
    {
        char const* raw = webkit_uri_scheme_request_get_uri(request);
        std::string_view uri = raw ? raw : "";
        auto own = origin();
        std::optional<Asset> asset;
        if (is_local(uri))
            asset = resolve_asset(uri.substr(own.size()));
        int status = asset ? 200 : 404;
        if (!asset)
            asset = Asset { .bytes = { 'N', 'o', 't', ' ', 'f', 'o', 'u', 'n', 'd' }, .mime_type = "text/plain" };
        auto size = gint64(asset->bytes.size());
        // The stream keeps the bytes; the asset itself goes when this returns.
        auto* owned = new std::vector<unsigned char>(std::move(asset->bytes));
        GBytesPtr bytes(g_bytes_new_with_free_func(owned->data(), owned->size(),
            [](gpointer data) { delete static_cast<std::vector<unsigned char>*>(data); }, owned));
        auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
        auto response = adopt(webkit_uri_scheme_response_new(stream.get(), size));
        webkit_uri_scheme_response_set_status(response.get(), guint(status), status == 200 ? "OK" : "Not Found");
        webkit_uri_scheme_response_set_content_type(response.get(), asset->mime_type.c_str());
        // Pages read the type from the headers too (the router accepts a route
        // payload only as text/plain); nothing else is added, no policy header.
        auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_replace(headers, "Content-Type", asset->mime_type.c_str());
        webkit_uri_scheme_response_set_http_headers(response.get(), headers);
        webkit_uri_scheme_request_finish_with_response(request, response.get());
    }

    void connect_signals(GtkWebWindow* handle, WebKitUserContentManager* content)
    {
        g_signal_connect(handle->widget(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
            auto* window = static_cast<GtkWebWindow*>(data);
            window->backend().window_destroyed(*window);
        }), handle);

        g_signal_connect(handle->view(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
            auto* window = static_cast<GtkWebWindow*>(data);
            if (event == WEBKIT_LOAD_COMMITTED) {
                if (auto replaced = window->document_committed())
                    window->backend().document_ended(*window, replaced);
            }
            if (event == WEBKIT_LOAD_FINISHED)
                window->page_loaded();
        }), handle);

        g_signal_connect(handle->view(), "decide-policy", G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) -> gboolean {
            auto* window = static_cast<GtkWebWindow*>(data);
            if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
                return FALSE;
            auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            char const* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            std::string uri = raw ? raw : "";
            if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                webkit_policy_decision_ignore(decision);
                window->backend().new_window_requested(*window, uri);
                return TRUE;
            }
            if (window->backend().navigation_allowed(*window, uri))
                return FALSE;
            webkit_policy_decision_ignore(decision);
            std::fprintf(stderr, "[shell] refused a navigation away from the shell's pages\n");
            return TRUE;
        }), handle);

        // A page whose web process ended is gone, whatever it registered.
        g_signal_connect(handle->view(), "web-process-terminated", G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
            auto* window = static_cast<GtkWebWindow*>(data);
            window->backend().document_ended(*window, window->generation());
        }), handle);

        // Reached only when a new window is asked for without a policy
        // decision first; no page ever gets one.
        g_signal_connect(handle->view(), "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer data) -> GtkWidget* {
            auto* window = static_cast<GtkWebWindow*>(data);
            char const* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            window->backend().new_window_requested(*window, raw ? raw : "");
            return nullptr;
        }), handle);

        g_signal_connect(content, "script-message-received::ipc", G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
            auto* window = static_cast<GtkWebWindow*>(data);
            auto* value = webkit_javascript_result_get_js_value(result);
            if (!jsc_value_is_string(value))
                return;
            GCharPtr text(jsc_value_to_string(value));
            window->backend().message_from_page(*window, text.get());
        }), handle);
        webkit_user_content_manager_register_script_message_handler(content, "ipc");

        g_signal_connect(handle->widget(), "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEventConfigure*, gpointer data) -> gboolean {
            auto* window = static_cast<GtkWebWindow*>(data);
            window->backend().window_moved(*window);
            return FALSE;
        }), handle);

        gtk_widget_add_events(handle->widget(), GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
        auto crossing = +[](GtkWidget* widget, GdkEventCrossing* event, gpointer data) -> gboolean {
            // Moving into or out of a child of the window is no crossing of its edge.
            if (event->detail == GDK_NOTIFY_INFERIOR)
                return FALSE;
            bool inside = event->type == GDK_ENTER_NOTIFY;
            if (event->mode != GDK_CROSSING_NORMAL) {
                // A grab that starts or ends (a window drag, a menu elsewhere)
                // reports a crossing without the pointer moving: where the
                // pointer really is decides.
                inside = event->x >= 0 && event->y >= 0 && event->x < gtk_widget_get_allocated_width(widget)
                    && event->y < gtk_widget_get_allocated_height(widget);
            }
            static_cast<GtkWebWindow*>(data)->pointer_crossed(inside);
            return FALSE;
        };
        g_signal_connect(handle->widget(), "enter-notify-event", G_CALLBACK(crossing), handle);
        g_signal_connect(handle->widget(), "leave-notify-event", G_CALLBACK(crossing), handle);
        g_signal_connect(handle->view(), "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer data) -> gboolean {
            auto* window = static_cast<GtkWebWindow*>(data);
            window->remember_press(event);
            window->backend().note_user_time(event->time);
            return FALSE;
        }), handle);
        g_signal_connect(handle->view(), "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
            static_cast<GtkWebWindow*>(data)->backend().note_user_time(event->time);
            return FALSE;
        }), handle);
    }

    GtkBackendOptions m_options;
    std::uint32_t m_user_time { GDK_CURRENT_TIME };
    PluginRegistry m_registry;
    std::thread::id m_main_thread;
    std::unique_ptr<TaskPool> m_task_pool;
    // Main-loop work and answers hold this weakly: they run only while the backend lives.
    std::shared_ptr<GtkBackend*> m_token;
    GObjectPtr<GtkApplication> m_app;
    GObjectPtr<WebKitWebContext> m_context;
    WebKitWebView* m_first_view { nullptr };
    std::map<std::string, std::unique_ptr<GtkWebWindow>> m_windows;
    std::vector<std::string> m_creation_order;
    std::vector<EventHandler> m_listeners;
    CommandHandler m_command_handler;
    bool m_activated { false };
    bool m_compositing_watched { false };
    bool m_composited { true };
};

void GtkWebWindow::focus()
{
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

std::expected<std::unique_ptr<Application>, std::string> create_application(GtkBackendOptions options)
{
    if (!g_application_id_is_valid(options.application_id.c_str()))
        return std::unexpected("Invalid application id: " + options.application_id);
    for (auto& plugin : { event_plugin(), app_plugin(options.identity), window_plugin() }) {
        if (auto added = options.plugins.add(plugin); !added)
            return std::unexpected(added.error());
    }
    return std::make_unique<GtkBackend>(std::move(options));
}

GtkWindow* native_window(Window& window)
{
    return GTK_WINDOW(static_cast<GtkWebWindow&>(window).widget());
}

WebKitWebView* native_view(Window& window)
{
    return static_cast<GtkWebWindow&>(window).view();
}

void save_snapshot(Window& window, std::string path, std::function<void(std::expected<void, std::string>)> done)
{
    auto* view = static_cast<GtkWebWindow&>(window).view();
    struct Request {
        std::string path;
        std::function<void(std::expected<void, std::string>)> done;
    };
    webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Request> request(static_cast<Request*>(data));
            GError* raw_error = nullptr;
            cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &raw_error);
            GErrorPtr error(raw_error);
            if (!surface) {
                request->done(std::unexpected(std::string(error ? error->message : "snapshot failed")));
                return;
            }
            auto status = cairo_surface_write_to_png(surface, request->path.c_str());
            cairo_surface_destroy(surface);
            if (status != CAIRO_STATUS_SUCCESS)
                request->done(std::unexpected(std::string(cairo_status_to_string(status))));
            else
                request->done({});
        },
        new Request { std::move(path), std::move(done) });
}

}
