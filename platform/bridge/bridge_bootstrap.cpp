#include "bridge_script.h"

#include <nlohmann/json.hpp>

namespace quorvel::platform {

std::string bridge_bootstrap(std::string_view window_label)
{
    std::string script = "window.__QUORVEL_WINDOW_LABEL__ = ";
    script += nlohmann::json(std::string(window_label)).dump();
    script += ";\n";
    script += bridge_script;
    return script;
}

}
