#pragma once

#include "../core/plugins.h"

#include <expected>
#include <functional>
#include <string>

namespace quorvel::platform::plugins {

// Shows one notification; the error is what the page receives.
using Notifier = std::function<std::expected<void, std::string>(std::string const& title, std::string const& body)>;

// "notification": the commands with a Linux form.
//   is_permission_granted {}  -> true: the desktop's notification service asks no one
//   request_permission {}     -> "granted"
//   permission_state {}       -> "granted"
//   notify {options: {title, body?}}
// The rest of the group's commands (channels, actions, pending and active
// lists) answer "Command ... not found".
Plugin notification_plugin(Notifier);

}
