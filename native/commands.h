#pragma once

// The program's own commands, called by the pages by name with a JSON object
// of arguments: the table that matches and unpacks them, and the bodies of
// the window and permission commands.

#include "calendar_sync.h"
#include "panels.h"
#include "platform/core/application.h"

#include <string_view>

namespace quorvel::commands {

using platform::CommandResult;
using platform::Json;

// What every command may reach.
struct Context {
    platform::Application& app;
    panels::PanelManager& panels;
    calendar_sync::SyncState& sync = calendar_sync::SYNC_STATE;
};

// Runs the named command, answering through `reply`: on the main thread for
// the synchronous ones, on the task pool for the rest. Returns false, without
// replying, when the name is none of the program's commands.
bool command_dispatcher(Context const&, platform::Invocation const&, platform::Reply const& reply);

// Loaded pages of the focus bar set this flag; a page that has not started yet is loaded again.
inline constexpr std::string_view focus_bar_reload_guard
    = "if (!window.__QUORVEL_FOCUS_BAR__) { window.location.reload(); }";

Json open_quick_add_payload(bool start_focus);

// Sets the quick-add window's frame to the whole frame of the screen under the pointer.
void move_panel_to_mouse_screen(platform::Application&);

CommandResult show_quick_add_window(Context const&);
CommandResult hide_quick_add_window(Context const&);
CommandResult toggle_quick_add_window(Context const&, std::optional<bool> start_focus);
CommandResult focus_main_window(Context const&, std::optional<std::string> const& path);
CommandResult show_focus_bar(Context const&);
CommandResult hide_focus_bar(Context const&);
CommandResult request_notification_permission();

}
