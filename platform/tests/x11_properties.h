#pragma once

// What a window manager or a task bar reads from a window's X11 properties.
// Kept apart from the tests: Xlib's macros clash with everything.

#include <optional>
#include <set>
#include <string>
#include <vector>

extern "C" {
typedef struct _GtkWindow GtkWindow;
}

namespace quorvel::tests::x11 {

// A property of 32-bit items; `type` "CARDINAL", "ATOM" or "" for any.
std::vector<unsigned long> property(GtkWindow*, char const* name, char const* type = "");
std::set<std::string> net_wm_state(GtkWindow*);

struct SizeHints {
    bool has_min { false };
    bool has_max { false };
    int min_width { 0 };
    int min_height { 0 };
    int max_width { 0 };
    int max_height { 0 };
};
std::optional<SizeHints> size_hints(GtkWindow*);

// WM_HINTS' input field, when the window sets it.
std::optional<bool> input_hint(GtkWindow*);
int depth(GtkWindow*);

}
