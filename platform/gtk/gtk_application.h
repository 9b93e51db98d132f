#pragma once

#include "../core/application.h"
#include "../core/assets.h"
#include "../core/builtin_plugins.h"
#include "../core/image.h"
#include "../core/plugins.h"

#include <expected>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern "C" {
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;
}

namespace quorvel::platform::gtk {

struct GtkBackendOptions {
    std::string application_id { "com.quorvel.app" };
    // The shell's own scheme and host: pages live at "<scheme>://<host>/".
    std::string scheme { "quorvel-app" };
    std::string host { "localhost" };
    // Serves every request of the shell's scheme.
    AssetResolver assets;
    // Labels of the windows whose pages run in a web process of their own;
    // the others share the first window's.
    std::vector<std::string> separate_processes;
    // The window whose page loads first: a window created while that page is
    // still on its way waits with its own until it has loaded (or failed, or
    // for first_page_limit at most), so that pages the first screen does not
    // need never take the web processes from it. Empty: every page loads at once.
    std::string first_page_window;
    std::chrono::milliseconds first_page_limit { 3000 };
    // Where local storage and the other web data persist; empty means
    // $XDG_DATA_HOME/<application_id>.
    std::string data_directory;
    // Added to the web view's user agent, so pages can tell they run in the shell.
    std::string user_agent_mark { "Tauri" };
    // One process per user: a second start hands over to the running one,
    // and a start with --quit asks the running one to quit.
    bool single_instance { true };
    // The keys of the application's "quit" action in every window (GTK's
    // accelerator form).
    std::vector<std::string> quit_accelerators { "<Control>q" };
    // The program's plugins, in registration order, with the permission
    // lists; the backend adds its own "event", "app" and "window" plugins.
    PluginRegistry plugins;
    // Each plugin's settings under its name (a JSON object).
    Json plugin_settings = Json::object();
    // What the app plugin answers.
    AppIdentity identity;
    // Every window's icon.
    std::optional<Image> default_icon;
    // The process's arguments (program name first); addresses among them are
    // opened through on_open.
    std::vector<std::string> arguments;
    // Called on the main thread each time the program is activated: once at
    // start (first = true), then whenever it is started again while running.
    std::function<void(Application&, bool first)> on_activate;
    // Called on the main thread with the addresses the program is asked to
    // open (at start, or handed over by a second start), after the first
    // activation. Without it the program opens no addresses.
    std::function<void(Application&, std::vector<std::string> const& uris)> on_open;
};

std::expected<std::unique_ptr<Application>, std::string> create_application(GtkBackendOptions);

// The GTK objects behind a window of this backend (for tests and tools).
GtkWindow* native_window(Window&);
WebKitWebView* native_view(Window&);

// Writes a PNG of the window's page as it is drawn now (for tests and tools).
void save_snapshot(Window&, std::string path, std::function<void(std::expected<void, std::string>)> done);

}
