// Opens whatever display GTK is pointed at and tries one global shortcut, so
// a test can see what registration does on a display it cannot open itself
// (a Wayland compositor beside the test's own X display).
#include "plugins/global_shortcut.h"

#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (!gtk_init_check(&argc, &argv)) {
        std::puts("no display");
        return 2;
    }
    auto const result = quorvel::platform::global_shortcut::register_shortcut("CommandOrControl+Shift+K", {});
    if (result) {
        std::puts("registered");
        return 0;
    }
    std::printf("error: %s\n", result.error().c_str());
    return 1;
}
