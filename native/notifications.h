#pragma once

// System notifications, shown by the desktop's notification service.

#include <expected>
#include <string>

namespace quorvel::notifications {

// Shows one notification with the given title and body; the error is what the page receives.
std::expected<void, std::string> send_notification(std::string const& title, std::string const& body);

}
