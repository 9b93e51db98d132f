#pragma once

#include <string>
#include <string_view>

namespace quorvel::platform {

// The page-side bridge (bridge.js), embedded at build time.
extern std::string_view const bridge_script;

// What the shell injects at document start: the window's label, then the bridge.
std::string bridge_bootstrap(std::string_view window_label);

}
