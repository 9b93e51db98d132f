#include "gtk_application.h"

#include "bridge/bridge_script.h"
#include "compat.h"
#include "gobject_ptr.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <map>
#include <utility>

namespace quorvel::platform::gtk {

namespace {

class GtkBackend;

class GtkWebWindow final : public Window {
public:
    GtkWebWindow(GtkBackend& backend, WindowOptions options, GtkWidget* window, WebKitWebView* view)
        : m_backend(backend)
        , m_options(std::move(options))
        , m_window(window)
        , m_view(view)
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
    GtkWidget* widget() const { return m_window; }
    WebKitWebView* view() const { return m_view; }
    WindowOptions const& options() const { return m_options; }
    void mark_destroyed() { m_destroyed = true; }
    GtkBackend& backend() const { return m_backend; }

    void show() override
    {
        if (m_panel_style.non_activating)
            gtk_widget_show(m_window);
        else
            gtk_window_present(GTK_WINDOW(m_window));
    }

    void hide() override { gtk_widget_hide(m_window); }

    void focus() override
    {
        gtk_window_present(GTK_WINDOW(m_window));
        if (!m_panel_style.non_activating)
            gtk_widget_grab_focus(GTK_WIDGET(m_view));
    }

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
        gtk_window_set_keep_above(window, style.level > 0);
        gtk_window_set_accept_focus(window, !style.non_activating);
        gtk_window_set_focus_on_map(window, !style.non_activating);
        if (style.all_workspaces)
            gtk_window_stick(window);
        else
            gtk_window_unstick(window);
        gtk_window_set_skip_taskbar_hint(window, style.all_workspaces || m_options.skip_taskbar);
        gtk_window_set_skip_pager_hint(window, style.all_workspaces);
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

private:
    struct Press {
        int button { 0 };
        int x_root { 0 };
        int y_root { 0 };
        guint32 time { 0 };
    };

    GtkBackend& m_backend;
    WindowOptions m_options;
    GtkWidget* m_window { nullptr };
    WebKitWebView* m_view { nullptr };
    bool m_destroyed { false };
    PanelStyle m_panel_style;
    bool m_pointer_inside { false };
    Press m_last_press;
    std::function<void()> m_load_handler;
    std::function<void(bool)> m_hover_handler;
};

class GtkBackend final : public Application {
public:
    explicit GtkBackend(GtkBackendOptions options)
        : m_options(std::move(options))
    {
        auto flags = m_options.single_instance ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE;
        m_app = adopt(gtk_application_new(m_options.application_id.c_str(), GApplicationFlags(flags)));
        g_signal_connect(m_app.get(), "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
            static_cast<GtkBackend*>(self)->activated();
        }), this);
    }

    ~GtkBackend() override
    {
        // Windows go before the context and the application they live in.
        m_windows.clear();
    }

    Window* window(std::string const& label) override
    {
        auto it = m_windows.find(label);
        return it == m_windows.end() ? nullptr : it->second.get();
    }

    std::vector<std::string> window_labels() const override
    {
        std::vector<std::string> labels;
        for (auto const& [label, _] : m_windows)
            labels.push_back(label);
        return labels;
    }

    std::expected<Window*, std::string> create_window(WindowOptions const& options) override
    {
        if (m_windows.contains(options.label))
            return std::unexpected("A window labelled \"" + options.label + "\" already exists");
        ensure_context();

        auto content = adopt(webkit_user_content_manager_new());
        auto bootstrap = bridge_bootstrap(options.label);
        auto script = webkit_user_script_new(bootstrap.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content.get(), script);
        webkit_user_script_unref(script);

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

        auto* widget = gtk_application_window_new(m_app.get());
        auto* gtk_window = GTK_WINDOW(widget);
        gtk_window_set_title(gtk_window, options.title.c_str());
        gtk_window_set_default_size(gtk_window, int(options.size.width), int(options.size.height));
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
        gtk_window_set_accept_focus(gtk_window, options.focus);
        gtk_window_set_focus_on_map(gtk_window, options.focus);
        if (options.visible_on_all_workspaces)
            gtk_window_stick(gtk_window);
        if (options.center)
            gtk_window_set_position(gtk_window, GTK_WIN_POS_CENTER);
        if (options.transparent) {
            if (auto* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget)))
                gtk_widget_set_visual(widget, visual);
            gtk_widget_set_app_paintable(widget, TRUE);
            GdkRGBA clear { 0, 0, 0, 0 };
            webkit_web_view_set_background_color(view, &clear);
        }
        gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(view));

        auto owned = std::make_unique<GtkWebWindow>(*this, options, widget, view);
        auto* handle = owned.get();
        m_windows.emplace(options.label, std::move(owned));
        connect_signals(handle, content.get());

        webkit_web_view_load_uri(view, page_uri(options.url).c_str());
        gtk_widget_show(GTK_WIDGET(view));
        if (options.visible)
            handle->show();
        return handle;
    }

    void emit(std::string const& event, Json const& payload) override
    {
        for (auto const& listener : m_listeners)
            listener(event, payload);
        for (auto const& [label, _] : m_windows)
            deliver(label, event, payload);
    }

    void emit_to(std::string const& label, std::string const& event, Json const& payload) override
    {
        for (auto const& listener : m_listeners)
            listener(event, payload);
        deliver(label, event, payload);
    }

    void listen(EventHandler handler) override { m_listeners.push_back(std::move(handler)); }

    void set_command_handler(CommandHandler handler) override { m_command_handler = std::move(handler); }

    void run_on_main(std::function<void()> task) override
    {
        g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(task)),
            [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    TaskPool& task_pool() override { return m_task_pool; }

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
        return g_application_run(G_APPLICATION(m_app.get()), 0, nullptr);
    }

    void quit() override { g_application_quit(G_APPLICATION(m_app.get())); }

    // A page's message: {"kind":"invoke","id":N,"cmd":"...","args":{...}}.
    void message_from_page(GtkWebWindow& window, std::string const& text)
    {
        auto origin = std::string(m_options.scheme) + "://" + m_options.host + "/";
        char const* current = webkit_web_view_get_uri(window.view());
        if (!current || !std::string_view(current).starts_with(origin)) {
            // Only the shell's own pages may call commands; anything else the
            // view ends up showing gets no answer at all.
            std::fprintf(stderr, "[shell] refused a bridge message from a page outside the shell's origin\n");
            return;
        }
        auto message = Json::parse(text, nullptr, false);
        if (message.is_discarded() || !message.is_object() || message.value("kind", "") != "invoke"
            || !message.contains("id") || !message["id"].is_number_integer() || !message.contains("cmd")
            || !message["cmd"].is_string())
            return;
        auto id = message["id"].get<long long>();
        Invocation invocation {
            .window_label = window.label(),
            .command = message["cmd"].get<std::string>(),
            .args = message.contains("args") ? message["args"] : Json::object(),
        };
        auto label = window.label();
        Reply reply = [this, label, id](CommandResult result) {
            run_on_main([this, label, id, result = std::move(result)] { answer(label, id, result); });
        };
        if (invocation.command == "plugin:event|emit" || invocation.command == "plugin:event|emit_to") {
            reply(handle_event_command(invocation));
            return;
        }
        if (!m_command_handler) {
            reply(std::unexpected("Command " + invocation.command + " not found"));
            return;
        }
        m_command_handler(std::move(invocation), std::move(reply));
    }

    void window_destroyed(GtkWebWindow& window)
    {
        window.mark_destroyed();
        if (m_first_view == window.view())
            m_first_view = nullptr;
        auto node = m_windows.extract(window.label());
        // The GTK widget is finishing its own destruction; the handle goes once it has.
        run_on_main([holder = std::make_shared<decltype(node)>(std::move(node))] {});
    }

    std::optional<Asset> resolve_asset(std::string_view path) const
    {
        return m_options.assets ? m_options.assets(path) : std::nullopt;
    }

private:
    CommandResult handle_event_command(Invocation const& invocation)
    {
        auto const& args = invocation.args;
        if (!args.is_object() || !args.contains("event") || !args["event"].is_string())
            return std::unexpected("invalid args `event` for command `" + invocation.command + "`");
        auto payload = args.contains("payload") ? args["payload"] : Json();
        if (invocation.command == "plugin:event|emit") {
            emit(args["event"].get<std::string>(), payload);
            return Json();
        }
        if (!args.contains("target") || !args["target"].is_string())
            return std::unexpected("invalid args `target` for command `" + invocation.command + "`");
        emit_to(args["target"].get<std::string>(), args["event"].get<std::string>(), payload);
        return Json();
    }

    void answer(std::string const& label, long long id, CommandResult const& result)
    {
        auto* target = window(label);
        if (!target)
            return;
        auto value = result ? *result : Json(result.error());
        auto script = "window.__TAURI_INTERNALS__&&window.__TAURI_INTERNALS__.resolve(" + std::to_string(id) + ","
            + (result ? "true" : "false") + "," + value.dump() + ")";
        target->evaluate_script(script);
    }

    void deliver(std::string const& label, std::string const& event, Json const& payload)
    {
        auto* target = window(label);
        if (!target)
            return;
        target->evaluate_script("window.__TAURI_INTERNALS__&&window.__TAURI_INTERNALS__.dispatch(" + Json(event).dump()
            + "," + payload.dump() + ")");
    }

    std::string page_uri(std::string const& page) const
    {
        if (page.find("://") != std::string::npos)
            return page;
        std::string path = page;
        while (!path.empty() && path.front() == '/')
            path.erase(path.begin());
        return m_options.scheme + "://" + m_options.host + "/" + path;
    }

    void activated()
    {
        bool first = !m_activated;
        m_activated = true;
        if (m_options.on_activate)
            m_options.on_activate(*this, first);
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
        m_context = adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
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
        char const* path = webkit_uri_scheme_request_get_path(request);
        auto asset = resolve_asset(path ? path : "/");
        int status = asset ? 200 : 404;
        if (!asset)
            asset = Asset { .bytes = { 'N', 'o', 't', ' ', 'f', 'o', 'u', 'n', 'd' }, .mime_type = "text/plain" };
        auto size = gint64(asset->bytes.size());
        GBytesPtr bytes(g_bytes_new(asset->bytes.data(), asset->bytes.size()));
        auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
        auto response = adopt(webkit_uri_scheme_response_new(stream.get(), size));
        webkit_uri_scheme_response_set_status(response.get(), guint(status), status == 200 ? "OK" : "Not Found");
        webkit_uri_scheme_response_set_content_type(response.get(), asset->mime_type.c_str());
        webkit_uri_scheme_request_finish_with_response(request, response.get());
    }

    void connect_signals(GtkWebWindow* handle, WebKitUserContentManager* content)
    {
        g_signal_connect(handle->widget(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
            auto* window = static_cast<GtkWebWindow*>(data);
            window->backend().window_destroyed(*window);
        }), handle);

        g_signal_connect(handle->view(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
            if (event == WEBKIT_LOAD_FINISHED)
                static_cast<GtkWebWindow*>(data)->page_loaded();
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

        gtk_widget_add_events(handle->widget(), GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
        g_signal_connect(handle->widget(), "enter-notify-event", G_CALLBACK(+[](GtkWidget*, GdkEventCrossing* event, gpointer data) -> gboolean {
            if (event->detail != GDK_NOTIFY_INFERIOR)
                static_cast<GtkWebWindow*>(data)->pointer_crossed(true);
            return FALSE;
        }), handle);
        g_signal_connect(handle->widget(), "leave-notify-event", G_CALLBACK(+[](GtkWidget*, GdkEventCrossing* event, gpointer data) -> gboolean {
            if (event->detail != GDK_NOTIFY_INFERIOR)
                static_cast<GtkWebWindow*>(data)->pointer_crossed(false);
            return FALSE;
        }), handle);
        g_signal_connect(handle->view(), "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer data) -> gboolean {
            static_cast<GtkWebWindow*>(data)->remember_press(event);
            return FALSE;
        }), handle);
    }

    GtkBackendOptions m_options;
    TaskPool m_task_pool;
    GObjectPtr<GtkApplication> m_app;
    GObjectPtr<WebKitWebContext> m_context;
    WebKitWebView* m_first_view { nullptr };
    std::map<std::string, std::unique_ptr<GtkWebWindow>> m_windows;
    std::vector<EventHandler> m_listeners;
    CommandHandler m_command_handler;
    bool m_activated { false };
};

}

std::expected<std::unique_ptr<Application>, std::string> create_application(GtkBackendOptions options)
{
    if (!g_application_id_is_valid(options.application_id.c_str()))
        return std::unexpected("Invalid application id: " + options.application_id);
    return std::make_unique<GtkBackend>(std::move(options));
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
