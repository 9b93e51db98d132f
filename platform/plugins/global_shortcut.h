#pragma once

// System-wide keyboard shortcuts, grabbed on the X11 root window through
// keybinder. Pages name a shortcut by its accelerator text, for example
// "CommandOrControl+Shift+K" (CommandOrControl is Control on Linux).
//
// Main thread only, after GTK has opened its display. Wayland lets no program
// grab keys for the whole desktop: there every registration fails with an
// error that says so, and the page's own in-window shortcuts keep working.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace quorvel::platform::global_shortcut {

enum class ShortcutState { pressed, released };

// "Pressed" or "Released", as the pages receive it.
std::string_view state_name(ShortcutState);

// Called with the accelerator exactly as it was registered.
using ShortcutHandler = std::function<void(std::string const& accelerator, ShortcutState)>;

// The accelerator in the key-grab syntax: "CommandOrControl+Shift+K" gives
// "<Control><Shift>k". Words are matched without regard to case.
std::expected<std::string, std::string> to_grab_accelerator(std::string_view accelerator);

// Fails when the accelerator does not parse, is already registered, when the
// display does not allow global grabs, or when another program holds the keys.
std::expected<void, std::string> register_shortcut(std::string const& accelerator, ShortcutHandler handler);

// Gives a registered shortcut a new handler, keeping its grab; the handler is
// then called with this spelling of the accelerator. Fails when the
// accelerator does not parse or is not registered.
std::expected<void, std::string> replace_handler(std::string const& accelerator, ShortcutHandler handler);

// Fails when the accelerator does not parse or is not registered.
std::expected<void, std::string> unregister_shortcut(std::string const& accelerator);

// Inside a handler: the X server time of the key press being handled.
std::uint32_t current_event_time();

// Two spellings of the same keys ("Ctrl+K", "CommandOrControl+K") are one shortcut.
bool is_registered(std::string const& accelerator);

}
