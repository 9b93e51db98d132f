#pragma once

#include "../core/plugins.h"

#include <optional>

namespace quorvel::platform::plugins {

// "process": restart {} and exit {code}. Both end the event loop; the entry
// point then asks `requested_exit` how the process should end.
Plugin process_plugin();

struct ExitRequest {
    int code { 0 };
    bool relaunch { false };
};

// What a page asked for, if it asked.
std::optional<ExitRequest> requested_exit();

// Replaces the process with a fresh start of the same program. Returns only on failure.
void relaunch_self(char** argv);

}
