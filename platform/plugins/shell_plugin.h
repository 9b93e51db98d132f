#pragma once

#include "../core/plugins.h"

#include <expected>
#include <functional>
#include <string>

namespace quorvel::platform::plugins {

using Opener = std::function<std::expected<void, std::string>(std::string const& address)>;

// The open-URL plugin, "shell": "open" {path} hands the address to `open`
// (by default the desktop's handler, which accepts web, mail and phone
// addresses only). Nothing else of the group exists: no page starts a program.
Plugin shell_plugin(Opener open = {});

}
