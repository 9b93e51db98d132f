#pragma once

#include "../core/application.h"
#include "../core/assets.h"

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace quorvel::platform::gtk {

struct GtkBackendOptions {
    std::string application_id { "com.quorvel.app" };
    // The shell's own scheme and host: pages live at "<scheme>://<host>/".
    std::string scheme { "quorvel-app" };
    std::string host { "localhost" };
    AssetResolver assets;
    // Where local storage and the other web data persist; empty means
    // $XDG_DATA_HOME/<application_id>.
    std::string data_directory;
    // Added to the web view's user agent, so pages can tell they run in the shell.
    std::string user_agent_mark { "Tauri" };
    // One process per user: a second start hands over to the running one.
    bool single_instance { true };
    // Called on the main thread each time the program is activated: once at
    // start (first = true), then whenever it is started again while running.
    std::function<void(Application&, bool first)> on_activate;
};

std::expected<std::unique_ptr<Application>, std::string> create_application(GtkBackendOptions);

// Writes a PNG of the window's page as it is drawn now (for tests and tools).
void save_snapshot(Window&, std::string path, std::function<void(std::expected<void, std::string>)> done);

}
