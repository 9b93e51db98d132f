#pragma once

#include "../core/plugins.h"

namespace quorvel::platform::plugins {

// "global-shortcut": register {shortcuts, handler}, unregister {shortcuts},
// is_registered {shortcut}. Each press and release of a registered shortcut is
// sent to the window that registered it, as the event named by `handler`, with
// {shortcut, id, state: "Pressed" | "Released"}.
//
// A registration belongs to the page that made it and ends with its
// document; a window registering keys it already holds takes them over for
// its current page, while keys held by another window are refused.
Plugin global_shortcut_plugin();

}
