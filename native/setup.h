#pragma once

// What runs once the shell's event loop is ready: the configured windows, then
// the setup hook that turns "quick-add" and "focus-bar" into floating panels
// and gives the focus bar its hover delegate.

#include "panels.h"
#include "platform/core/application.h"

#include <memory>
#include <string_view>
#include <vector>

namespace quorvel::setup {

// Stops the process: the message on one line of standard error, exit status 101.
[[noreturn]] void stop(std::string_view message);

// Whether the caller runs on the process's main thread (the one that started it).
bool on_main_thread();

inline constexpr std::string_view deep_link_event = "deep-link://new-url";
inline constexpr std::string_view focus_bar_hover_event = "focus-bar-hover";

// The native listener of opened deep links: the pages act on them, so the
// payload (the JSON text of a list of URLs) is read and dropped.
void deep_link_handler(platform::Json const& payload);

// The four panel settings, in their order: level, style mask, collection
// behaviour, hides on deactivate.
void apply_panel_settings(panels::Panel&);

// The focus bar's hover delegate: entering the panel sends "focus-bar-hover"
// true to every window, leaving it sends false. Main thread only.
void setup_focus_bar_panel(std::shared_ptr<panels::FocusBarPanel> const& panel, platform::Application& app);

// Called once, on the main thread, after the configured windows exist.
void setup_hook(platform::Application&, panels::PanelManager&);

// Creates the configured windows in their order, then runs the setup hook.
void when_ready(platform::Application&, panels::PanelManager&, std::vector<platform::WindowOptions> const& windows);

// The program was started again while it runs: "main" comes forward, made
// anew from its definition when it was closed.
void reopen_main(platform::Application&, platform::WindowOptions const& main_window);

}
