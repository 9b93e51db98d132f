#pragma once

#include "plugins.h"

#include <string>
#include <string_view>

namespace quorvel::platform {

// The version of this shell, answered by "plugin:app|tauri_version".
inline constexpr std::string_view shell_version = "0.1.0";

// What "plugin:app|name", "|version" and "|identifier" answer.
struct AppIdentity {
    std::string name;
    std::string version;
    std::string identifier;
};

// The shell's own facilities, which every backend registers for itself.
//
// "event": emit {event, payload} to every window, emit_to {target, event, payload}.
Plugin event_plugin();
// "app": name, version, tauri_version, identifier.
Plugin app_plugin(AppIdentity);
// "window": the window commands with a Linux form; every command takes an
// optional "label" (the calling window when absent). Positions and sizes are
// physical pixels: {x, y}, {width, height}; a monitor is {name, position,
// size, workArea: {position, size}, scaleFactor}.
Plugin window_plugin();

}
