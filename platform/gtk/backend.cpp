/*
 * Runs the shell on GTK and WebKit: one GtkApplication, a map of windows by label and the web
 * context they share. run() enters the main loop; the first activation or open request calls
 * start(), which sets the plugins up, and create_window() builds the context on first use. A
 * page's message goes through message_from_page() to the registry, and its reply comes back
 * through answer(); events go out through emit() and deliver(). Windows belong to the main thread,
 * and other threads reach it through idle sources. A weak reference to m_token tells queued work
 * whether the backend still exists.
 */
#include "backend.h"

#include "bridge/bridge_script.h"
#include "compat.h"
#include "core/bridge_message.h"
#include "core/commands.h"
#include "web_window.h"
#include "window_signals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace quorvel::platform::gtk {

namespace {

// Queues work on the main loop. Always through an idle source: GLib runs an
// invoke inline on the calling thread when nobody owns the main context (before
// the loop starts, after it ends), and this work must never run on a pool thread.
void post_to_main(std::function<void()> task)
{
    // The destroy notify frees the closure, so it is released also when the source is removed
    // without having run.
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

}

void GtkBackend::note_user_time(std::uint32_t time)
{
    if (time != 0)
        m_user_time = time;
}

std::uint32_t GtkBackend::user_time() const
{
    auto now = gtk_get_current_event_time();
    return now != GDK_CURRENT_TIME ? now : m_user_time;
}

// m_registry takes the plugins out of m_options. m_token holds this pointer for weak references:
// work queued with one does nothing once the destructor has reset it.
GtkBackend::GtkBackend(GtkBackendOptions options)
    : m_options(std::move(options))
    , m_registry(std::move(m_options.plugins))
    , m_main_thread(std::this_thread::get_id())
    , m_task_pool(std::make_unique<TaskPool>())
    , m_token(std::make_shared<GtkBackend*>(this))
    , m_scheme_handler(m_options.scheme, m_options.host, m_options.assets)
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
    install_quit();
}

void GtkBackend::install_quit()
{
    auto* app = G_APPLICATION(m_app.get());
    auto action = adopt(g_simple_action_new("quit", nullptr));
    g_signal_connect(action.get(), "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer self) {
        static_cast<GtkBackend*>(self)->quit();
    }), this);
    // An action in the application's map is addressed with the "app." prefix, hence "app.quit" for
    // the accelerators below.
    g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action.get()));

    // GTK is up only once the application starts.
    g_signal_connect(app, "startup", G_CALLBACK(+[](GApplication* started, gpointer self) {
        auto const& keys = static_cast<GtkBackend*>(self)->m_options.quit_accelerators;
        std::vector<char const*> accelerators;
        for (auto const& key : keys)
            accelerators.push_back(key.c_str());
        accelerators.push_back(nullptr);
        gtk_application_set_accels_for_action(GTK_APPLICATION(started), "app.quit", accelerators.data());
    }), this);

    // "--quit" quits the running instance: this start registers, finds the
    // one already running and activates its quit action, then ends. With
    // nothing running there is nothing to quit.
    g_application_add_main_option(app, "quit", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, "Quit the running program", nullptr);
    // The return value steers GApplication: -1 goes on with the normal start, while 0 or more ends
    // this process with that exit status. So "--quit" ends here, with 1 when registration fails
    // and 0 otherwise.
    g_signal_connect(app, "handle-local-options", G_CALLBACK(+[](GApplication* application, GVariantDict* options, gpointer) -> gint {
        if (!g_variant_dict_contains(options, "quit"))
            return -1;
        GError* raw_error = nullptr;
        if (!g_application_register(application, nullptr, &raw_error)) {
            GErrorPtr error(raw_error);
            std::fprintf(stderr, "[shell] could not reach the running program: %s\n", error ? error->message : "unknown error");
            return 1;
        }
        if (g_application_get_is_remote(application)) {
            g_action_group_activate_action(G_ACTION_GROUP(application), "quit", nullptr);
            // The activation is only queued on the bus connection and this process is about to
            // exit, so it has to be flushed or it could be lost.
            if (auto* connection = g_application_get_dbus_connection(application))
                g_dbus_connection_flush_sync(connection, nullptr, nullptr);
        }
        return 0;
    }), nullptr);
}

GtkBackend::~GtkBackend()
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

Window* GtkBackend::window(std::string const& label)
{
    auto it = m_windows.find(label);
    return it == m_windows.end() ? nullptr : it->second.get();
}

std::vector<std::string> GtkBackend::window_labels() const
{
    std::vector<std::string> labels;
    for (auto const& label : m_creation_order) {
        if (m_windows.contains(label))
            labels.push_back(label);
    }
    return labels;
}

// The handle is in the map before its page loads, so answers and events for that page can find it
// by label. The returned pointer is borrowed from m_windows; a label already in use is the one
// error returned.
std::expected<Window*, std::string> GtkBackend::create_window(WindowOptions const& options)
{
    if (m_windows.contains(options.label))
        return std::unexpected("A window labelled \"" + options.label + "\" already exists");
    ensure_context();

    watch_compositing();
    auto content = adopt(webkit_user_content_manager_new());

    // Views after the first are related to it: one web process serves those
    // windows. A window named in separate_processes gets a process of its
    // own, so that a busy page elsewhere never holds its page up; all of them
    // share the context's origin and storage.
    bool separate = std::ranges::find(m_options.separate_processes, options.label) != m_options.separate_processes.end();
    // With "busy" listed as separate and created first, m_first_view stays null; "main" then gets
    // its view from the context and becomes the first view, and "settings" is related to "main".
    // Once the first view is destroyed, the next shared window takes that role.
    WebKitWebView* first = m_windows.empty() || separate ? nullptr : m_first_view;
    auto* view = first
        ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first, "user-content-manager", content.get(), nullptr))
        : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(), "user-content-manager", content.get(), nullptr));
    if (!separate && (m_windows.empty() || !m_first_view))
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
    auto owned = std::make_unique<GtkWebWindow>(*this, options, start_uri, widget, view, std::move(content));
    auto* handle = owned.get();
    handle->set_bootstrap(bridge_bootstrap(options.label, m_composited));
    handle->use_compositing(m_composited);
    m_windows.emplace(options.label, std::move(owned));
    // window_destroyed() leaves its label in this list, and window_labels() filters such entries
    // out. When a label is used again, dropping the old entry keeps it in the list once, at the
    // place of its latest window.
    m_creation_order.erase(std::remove(m_creation_order.begin(), m_creation_order.end(), options.label), m_creation_order.end());
    m_creation_order.push_back(options.label);
    connect_window_signals(*handle);

    auto const& first_page = m_options.first_page_window;
    // Page loads are staged through m_first_page. Windows created before the first-page window
    // load at once; that window moves the state from not_asked to loading; windows created
    // meanwhile are queued by label; after done, new windows load at once again. An empty
    // first_page_window turns the staging off.
    if (options.label == first_page && !first_page.empty() && m_first_page == FirstPage::not_asked) {
        m_first_page = FirstPage::loading;
        // A first page that never finishes must not keep the others from loading.
        g_timeout_add_full(G_PRIORITY_DEFAULT, guint(m_options.first_page_limit.count()), +[](gpointer data) -> gboolean {
            if (auto token = static_cast<std::weak_ptr<GtkBackend*>*>(data)->lock())
                (*token)->load_waiting_pages();
            return G_SOURCE_REMOVE;
        }, new std::weak_ptr(m_token), +[](gpointer data) { delete static_cast<std::weak_ptr<GtkBackend*>*>(data); });
        webkit_web_view_load_uri(view, start_uri.c_str());
    } else if (m_first_page == FirstPage::loading) {
        m_waiting_pages.push_back(options.label);
    } else {
        webkit_web_view_load_uri(view, start_uri.c_str());
    }
    gtk_widget_show(GTK_WIDGET(view));
    if (options.visible)
        handle->show();
    return handle;
}

// Also called by window_destroyed(), so closing the first-page window before it has loaded
// releases the waiting pages too.
void GtkBackend::page_finished(GtkWebWindow& window)
{
    if (m_first_page == FirstPage::loading && window.label() == m_options.first_page_window)
        load_waiting_pages();
}

// Reached from page_finished() or from the timer, whichever comes first. A timer that fires later
// finds an empty queue and loads nothing. Setting done first lets a window created from now on
// load its own page.
void GtkBackend::load_waiting_pages()
{
    m_first_page = FirstPage::done;
    // Labels are looked up afresh because a waiting window may have been closed meanwhile; its
    // entry is then skipped.
    for (auto const& label : std::exchange(m_waiting_pages, {})) {
        if (auto it = m_windows.find(label); it != m_windows.end())
            webkit_web_view_load_uri(it->second->view(), it->second->start_uri().c_str());
    }
}

// From another thread the arguments are copied and the call returns without waiting for delivery.
// On the main thread the listeners run first, then the windows in creation order, the sender's own
// included.
void GtkBackend::emit(std::string const& event, Json const& payload, std::optional<std::string> const& sender)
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

// Listeners hear a targeted event as they hear a broadcast, without the label; only the delivery
// to pages is narrowed to one window.
void GtkBackend::emit_to(std::string const& label, std::string const& event, Json const& payload,
    std::optional<std::string> const& sender)
{
    if (!on_main_thread()) {
        run_on_main([this, label, event, payload, sender] { emit_to(label, event, payload, sender); });
        return;
    }
    for (auto const& listener : m_listeners)
        listener(event, payload);
    deliver(label, event, payload, sender);
}

// Never runs the task inline, not even on the main thread. A task still queued when the backend is
// destroyed is dropped, so it may use the backend without checking.
void GtkBackend::run_on_main(std::function<void()> task)
{
    post_to_main([token = std::weak_ptr(m_token), task = std::move(task)] {
        if (token.lock())
            task();
    });
}

std::vector<Screen> GtkBackend::screens() const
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
        // GDK gives positions and sizes in logical pixels, and scale_factor converts them to
        // device pixels. A display can have no primary monitor; the first one then takes that
        // role, so that main_screen() has one to find.
        result.push_back({
            .frame = { double(geometry.x), double(geometry.y), double(geometry.width), double(geometry.height) },
            .work_area = { double(workarea.x), double(workarea.y), double(workarea.width), double(workarea.height) },
            .scale_factor = double(gdk_monitor_get_scale_factor(monitor)),
            .is_primary = primary ? monitor == primary : i == 0,
        });
    }
    return result;
}

std::optional<Screen> GtkBackend::main_screen() const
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

Point GtkBackend::pointer_location() const
{
    auto* display = gdk_display_get_default();
    if (!display)
        return {};
    auto* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return { double(x), double(y) };
}

int GtkBackend::run()
{
    apply_runtime_workarounds();
    std::vector<char*> argv;
    // The pointers refer to the strings in m_options.arguments, which therefore must not change
    // while the program runs. The closing null is not counted: {"shell", "--quit"} gives three
    // entries and an argc of 2. With no arguments argc is 0 and argv is null.
    for (auto& argument : m_options.arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return g_application_run(G_APPLICATION(m_app.get()), int(argv.size() - 1), argv.size() > 1 ? argv.data() : nullptr);
}

void GtkBackend::quit() { g_application_quit(G_APPLICATION(m_app.get())); }

void GtkBackend::message_from_page(GtkWebWindow& window, std::string const& text)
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
    // The reply may be called on a pool thread, even after the window or the backend is gone. It
    // therefore holds a weak token, the label and the generation instead of pointers, and leaves
    // the checks to the main loop.
    Reply reply = [token = std::weak_ptr(m_token), label = window.label(), generation = window.generation(), id](CommandResult result) {
        post_to_main([token, label, generation, id, result = std::move(result)] {
            if (auto self = token.lock())
                (*self)->answer(label, generation, id, result);
        });
    };
    m_registry.dispatch(*this, std::move(invocation), std::move(reply), m_command_handler);
}

void GtkBackend::document_ended(GtkWebWindow& window, std::uint64_t document)
{
    m_registry.document_ended(*this, window.label(), document);
}

// Order matters here. Plugins are told of the document's end while the window can still be found
// by label, pages waiting behind this one are released, and m_first_view is cleared before a later
// window could be related to a dead view.
void GtkBackend::window_destroyed(GtkWebWindow& window)
{
    window.mark_destroyed();
    document_ended(window, window.generation());
    page_finished(window);
    if (m_first_view == window.view())
        m_first_view = nullptr;
    // Taking the node out hides the window from lookups at once, while the object lives on in the
    // queued closure and is freed with it. The node can only be moved and std::function needs a
    // copyable callable, hence the shared_ptr.
    auto node = m_windows.extract(window.label());
    // The GTK widget is finishing its own destruction; the handle goes once it has.
    run_on_main([holder = std::make_shared<decltype(node)>(std::move(node))] {});
}

bool GtkBackend::navigation_allowed(GtkWebWindow const& window, std::string_view uri) const
{
    if (is_local(uri) || uri == window.start_uri())
        return true;
    // Frames that inherit the page's own origin.
    if (uri == "about:blank" || uri == "about:srcdoc" || uri.starts_with("blob:" + origin() + "/"))
        return true;
    return false;
}

void GtkBackend::new_window_requested(GtkWebWindow& window, std::string const& uri)
{
    if (!opens_externally(uri)) {
        std::fprintf(stderr, "[shell] refused to open a new window\n");
        return;
    }
    // The link is sent as if the page itself had called this command, so the same permission lists
    // apply to it. A page outside the shell's origin has local false and is refused by dispatch().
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

void GtkBackend::window_moved(GtkWebWindow& window)
{
    auto position = window.moved();
    if (!position)
        return;
    // The position is in logical pixels and the event carries device pixels: 100, 50 at scale 2
    // goes out as 200, 100.
    double scale = gtk_widget_get_scale_factor(window.widget());
    emit_to(window.label(), "tauri://move", { { "x", std::llround(position->x * scale) }, { "y", std::llround(position->y * scale) } });
}

void GtkBackend::watch_compositing()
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

void GtkBackend::compositing_changed(bool composited)
{
    if (composited == m_composited)
        return;
    m_composited = composited;
    // The bootstrap serves documents loaded from now on; pages already open learn of the change
    // from the event below.
    for (auto& [label, window] : m_windows) {
        window->set_bootstrap(bridge_bootstrap(label, composited));
        window->use_compositing(composited);
    }
    emit(std::string(compositing_changed_event), composited);
}

// Judged by the address showing at this moment, since a view can move between pages. A view that
// has loaded nothing has a null address and does not count as local, so a window still waiting for
// its page gets no events.
bool GtkBackend::shows_local_page(GtkWebWindow const& window) const
{
    char const* current = webkit_web_view_get_uri(window.view());
    return current && is_local(current);
}

void GtkBackend::answer(std::string const& label, std::uint64_t generation, long long id, CommandResult const& result)
{
    auto it = m_windows.find(label);
    // Call ids belong to one document. If call 7 came from generation 3 and the window now shows
    // generation 4, the answer is dropped, because it could settle an unrelated call 7 of the new
    // page.
    if (it == m_windows.end() || it->second->generation() != generation)
        return;
    auto value = result ? *result : Json(result.error());
    // A success with id 7 and a null value becomes resolve(7,true,null); a failure passes false
    // and the error text. The && test makes the script do nothing in a page without the bridge.
    auto script = "window.__TAURI_INTERNALS__&&window.__TAURI_INTERNALS__.resolve(" + std::to_string(id) + ","
        + (result ? "true" : "false") + "," + script_json(value) + ")";
    it->second->evaluate_script(script, {});
}

void GtkBackend::deliver(std::string const& label, std::string const& event, Json const& payload,
    std::optional<std::string> const& sender)
{
    auto it = m_windows.find(label);
    // Events carry what only the shell's own pages may see.
    if (it == m_windows.end() || !shows_local_page(*it->second))
        return;
    // Name, payload and sender go in as JSON literals, so quotes inside them cannot end a string
    // early; a missing sender is written as null.
    it->second->evaluate_script("window.__TAURI_INTERNALS__&&window.__TAURI_INTERNALS__.dispatch(" + script_json(Json(event))
        + "," + script_json(payload) + "," + script_json(sender ? Json(*sender) : Json()) + ")", {});
}

std::string GtkBackend::page_uri(std::string const& page) const
{
    if (page.find("://") != std::string::npos)
        return page;
    // "index.html" and "/calendar" become the origin plus "/index.html" and "/calendar"; an empty
    // page gives the origin and a single "/".
    std::string path = page;
    while (!path.empty() && path.front() == '/')
        path.erase(path.begin());
    return origin() + "/" + path;
}

void GtkBackend::activated()
{
    // GApplication can activate again when the program is started a second time, so start() is
    // tied to the first activation. on_activate runs each time and learns from first which case it
    // is.
    bool first = !m_activated;
    if (first)
        start();
    m_activated = true;
    if (m_options.on_activate)
        m_options.on_activate(*this, first);
}

void GtkBackend::opened(std::vector<std::string> const& uris)
{
    // Started with addresses: GApplication opens instead of activating.
    if (!m_activated)
        activated();
    if (m_options.on_open)
        m_options.on_open(*this, uris);
}

void GtkBackend::start()
{
    // The pixels must take exactly four bytes each, 1024 for a 16 by 16 icon, because the pixbuf
    // reads rows of width * 4 bytes; a buffer of another length is ignored.
    if (m_options.default_icon && m_options.default_icon->width > 0 && m_options.default_icon->height > 0
        && m_options.default_icon->rgba.size() == std::size_t(m_options.default_icon->width * m_options.default_icon->height * 4)) {
        auto const& icon = *m_options.default_icon;
        GBytesPtr bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
        auto pixbuf = adopt(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4));
        gtk_window_set_default_icon(pixbuf.get());
    }
    m_registry.setup(*this, m_options.plugin_settings);
}

void GtkBackend::ensure_context()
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
    // The memory settings can only be given while the context is constructed. The context takes
    // its own copy, so they are freed right after.
    m_context = adopt(WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(),
        "memory-pressure-settings", pressure, nullptr)));
    webkit_memory_pressure_settings_free(pressure);
    webkit_web_context_set_cache_model(m_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The context must know the scheme before a view loads a page from it, so the handler is
    // installed before create_window() makes the first view.
    m_scheme_handler.install(m_context.get());
}

}
