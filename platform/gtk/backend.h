#pragma once

#include "gobject_ptr.h"
#include "gtk_application.h"
#include "scheme_handler.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quorvel::platform::gtk {

class GtkWebWindow;

// The Application of real windows: one GtkApplication, one web context shared
// by every window's web view, the plugins and the bridge between pages and
// the program.
class GtkBackend final : public Application {
public:
    explicit GtkBackend(GtkBackendOptions);
    ~GtkBackend() override;

    void note_user_time(std::uint32_t time) override;
    // The time a window brought forward now carries: the event being handled,
    // else the latest user input the shell knows of.
    std::uint32_t user_time() const;

    Window* window(std::string const& label) override;
    std::vector<std::string> window_labels() const override;
    std::expected<Window*, std::string> create_window(WindowOptions const&) override;

    using Application::emit;
    using Application::emit_to;
    void emit(std::string const& event, Json const& payload, std::optional<std::string> const& sender) override;
    void emit_to(std::string const& label, std::string const& event, Json const& payload,
        std::optional<std::string> const& sender) override;
    void listen(EventHandler handler) override { m_listeners.push_back(std::move(handler)); }

    void set_command_handler(CommandHandler handler) override { m_command_handler = std::move(handler); }
    PluginRegistry* plugins() override { return &m_registry; }
    void run_on_main(std::function<void()>) override;
    TaskPool& task_pool() override { return *m_task_pool; }

    std::vector<Screen> screens() const override;
    std::optional<Screen> main_screen() const override;
    Point pointer_location() const override;

    int run() override;
    void quit() override;

    // What the windows' signals hand over (see window_signals.h).
    // A page's message: {"kind":"invoke","id":N,"cmd":"...","args":{...}}.
    void message_from_page(GtkWebWindow&, std::string const& text);
    void document_ended(GtkWebWindow&, std::uint64_t document);
    void window_destroyed(GtkWebWindow&);
    // The web view never leaves the shell's own pages; a page's request for a
    // new window sends a web or mail address to the default browser instead.
    bool navigation_allowed(GtkWebWindow const&, std::string_view uri) const;
    void new_window_requested(GtkWebWindow&, std::string const& uri);
    void window_moved(GtkWebWindow&);
    // A window's page has finished loading, or has failed to.
    void page_finished(GtkWebWindow&);

private:
    bool on_main_thread() const { return std::this_thread::get_id() == m_main_thread; }
    std::string const& origin() const { return m_scheme_handler.origin(); }
    bool is_local(std::string_view uri) const { return is_within_origin(uri, origin()); }
    bool shows_local_page(GtkWebWindow const&) const;

    // Follows the display's compositing manager coming and going.
    void watch_compositing();
    void compositing_changed(bool composited);

    void answer(std::string const& label, std::uint64_t generation, long long id, CommandResult const& result);
    void deliver(std::string const& label, std::string const& event, Json const& payload,
        std::optional<std::string> const& sender);
    std::string page_uri(std::string const& page) const;

    // The "quit" action (app.quit), its keys and the --quit option.
    void install_quit();
    void activated();
    void opened(std::vector<std::string> const& uris);
    void start();
    void ensure_context();
    // The pages that waited for the first window's start their loads.
    void load_waiting_pages();

    GtkBackendOptions m_options;
    std::uint32_t m_user_time { GDK_CURRENT_TIME };
    PluginRegistry m_registry;
    std::thread::id m_main_thread;
    std::unique_ptr<TaskPool> m_task_pool;
    // Main-loop work and answers hold this weakly: they run only while the backend lives.
    std::shared_ptr<GtkBackend*> m_token;
    GObjectPtr<GtkApplication> m_app;
    // Before the context, which calls it until it goes.
    SchemeHandler m_scheme_handler;
    GObjectPtr<WebKitWebContext> m_context;
    WebKitWebView* m_first_view { nullptr };
    std::map<std::string, std::unique_ptr<GtkWebWindow>> m_windows;
    std::vector<std::string> m_creation_order;
    std::vector<EventHandler> m_listeners;
    CommandHandler m_command_handler;
    // Where the first window's page is; the windows whose pages wait for it.
    enum class FirstPage { not_asked, loading, done };
    FirstPage m_first_page { FirstPage::not_asked };
    std::vector<std::string> m_waiting_pages;
    bool m_activated { false };
    bool m_compositing_watched { false };
    bool m_composited { true };
};

}
