/*
 * Shows a desktop notification through libnotify, starting the library on the first call and
 * turning each failure into prefixed text.
 */
#include "notifications.h"

#include "platform/gtk/gobject_ptr.h"

#include <libnotify/notify.h>

#include <mutex>

namespace quorvel::notifications {

using platform::gtk::adopt;
using platform::gtk::GErrorPtr;

std::expected<void, std::string> send_notification(std::string const& title, std::string const& body)
{
    static constexpr char const* prefix = "Failed to send notification: ";
    static std::once_flag initialised;
    std::call_once(initialised, [] { notify_init("Quorvel"); });
    // Asked on every call, because call_once runs notify_init just once and its result is not
    // kept.
    if (!notify_is_initted())
        return std::unexpected(std::string(prefix) + "the notification library could not start");

    auto notification = adopt(notify_notification_new(title.c_str(), body.c_str(), nullptr));
    GError* raw_error = nullptr;
    bool shown = notify_notification_show(notification.get(), &raw_error);
    // Takes ownership before either return; it stays null when no error was set.
    GErrorPtr error(raw_error);
    if (shown)
        return {};
    return std::unexpected(std::string(prefix) + (error ? error->message : "the notification service did not answer"));
}

}
