/*
 * Reads window properties back from the X server so that tests can compare them with what was
 * asked for. Two helpers turn a GTK window into Xlib's display and window id, which requires the
 * X11 backend and a window that is already realized. net_wm_state builds on property, while the
 * hint and depth readers call Xlib directly.
 */
#include "x11_properties.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace quorvel::tests::x11 {

namespace {

::Window xid(GtkWindow* window)
{
    return gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(window)));
}

Display* display()
{
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

}

std::vector<unsigned long> property(GtkWindow* window, char const* name, char const* type)
{
    Atom wanted = *type ? XInternAtom(display(), type, False) : AnyPropertyType;
    Atom actual_type;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    // The length counts 32-bit units. A property that does not exist still returns Success but
    // with null data, so it ends as an empty vector.
    if (XGetWindowProperty(display(), xid(window), XInternAtom(display(), name, False), 0, 65536, False, wanted, &actual_type,
            &format, &count, &remaining, &data)
            == Success
        && data) {
        // Xlib hands 32-bit items over as longs.
        auto* longs = reinterpret_cast<unsigned long*>(data);
        if (format == 32) {
            // Where long has 64 bits, a value with its top bit set may arrive sign-extended; the
            // mask keeps the low 32 bits.
            for (unsigned long i = 0; i < count; ++i)
                values.push_back(longs[i] & 0xFFFFFFFFUL);
        }
        XFree(data);
    }
    return values;
}

std::set<std::string> net_wm_state(GtkWindow* window)
{
    std::set<std::string> names;
    for (auto atom : property(window, "_NET_WM_STATE", "ATOM")) {
        char* name = XGetAtomName(display(), Atom(atom));
        names.insert(name);
        XFree(name);
    }
    return names;
}

std::optional<SizeHints> size_hints(GtkWindow* window)
{
    XSizeHints hints {};
    long supplied = 0;
    if (!XGetWMNormalHints(display(), xid(window), &hints, &supplied))
        return std::nullopt;
    return SizeHints {
        .has_min = (hints.flags & PMinSize) != 0,
        .has_max = (hints.flags & PMaxSize) != 0,
        .min_width = hints.min_width,
        .min_height = hints.min_height,
        .max_width = hints.max_width,
        .max_height = hints.max_height,
    };
}

std::optional<bool> input_hint(GtkWindow* window)
{
    auto* hints = XGetWMHints(display(), xid(window));
    if (!hints)
        return std::nullopt;
    // Stays empty when the hints exist without the input flag, so "not set" differs from false.
    std::optional<bool> input;
    if (hints->flags & InputHint)
        input = hints->input != 0;
    XFree(hints);
    return input;
}

int depth(GtkWindow* window)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes(display(), xid(window), &attributes);
    return attributes.depth;
}

}
