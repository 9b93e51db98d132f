#pragma once

#include "../core/plugins.h"

#include <filesystem>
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

// The program's file by the name it was started from (taken when the plugin
// is made). A relaunch starts what that name holds then: after an update, the
// new program, not the replaced one the running process still maps.
void remember_program(std::filesystem::path);
std::filesystem::path remembered_program();

// Replaces the process with a fresh start of the program. Returns only on failure.
void relaunch_self(char** argv);

}
