/*
 * Builds the page's start script: both globals are set ahead of the bridge, and the JSON dump
 * escapes quotes in the label.
 */
#include "bridge_script.h"

#include <nlohmann/json.hpp>

namespace quorvel::platform {

std::string bridge_bootstrap(std::string_view window_label, bool composited)
{
    std::string script = "window.__QUORVEL_WINDOW_LABEL__ = ";
    script += nlohmann::json(std::string(window_label)).dump();
    script += ";\nwindow.__QUORVEL_COMPOSITED__ = ";
    script += composited ? "true" : "false";
    script += ";\n";
    script += bridge_script;
    return script;
}

}
