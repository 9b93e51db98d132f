#pragma once

#include "../core/plugins.h"

namespace quorvel::platform::plugins {

// "global-shortcut": register {shortcuts, handler}, unregister {shortcuts},
// is_registered {shortcut}. Each press and release of a registered shortcut is
// sent to the window that registered it, as the event named by `handler`, with
// {shortcut, id, state: "Pressed" | "Released"}.
Plugin global_shortcut_plugin();

}
