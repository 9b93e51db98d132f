#pragma once

#include <string>
#include <string_view>

namespace quorvel::platform {

// The page-side bridge (bridge.js), embedded at build time.
extern std::string_view const bridge_script;

// What the shell injects at document start: the window's label, whether the
// display composites windows (window.__QUORVEL_COMPOSITED__: without it a
// transparent window shows no desktop beneath it, so pages draw their own
// background), then the bridge.
std::string bridge_bootstrap(std::string_view window_label, bool composited = true);

// The event a page receives when the display starts or stops compositing; its
// payload is the new value of window.__QUORVEL_COMPOSITED__.
inline constexpr std::string_view compositing_changed_event = "quorvel://compositing-changed";

}
