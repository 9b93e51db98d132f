#pragma once

namespace quorvel::platform::gtk {

class GtkWebWindow;

// Wires a new window's GTK and WebKit signals to its backend: page messages,
// navigations, loads, destruction, moves, pointer crossings and user input.
void connect_window_signals(GtkWebWindow&);

}
