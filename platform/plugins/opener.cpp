/*
 * Opens an address with the desktop's default application, after open_url has checked its form
 * with is_openable_address. A refused address does not reach GIO.
 */
#include "opener.h"

#include "gtk/gobject_ptr.h"

#include <gio/gio.h>

#include <array>

namespace quorvel::platform::plugins {

namespace {

bool is_word_character(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}

bool is_openable_address(std::string_view address)
{
    // The pattern ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ written out: a
    // prefix, one word character, then any one character but a line feed.
    static constexpr std::array<std::string_view, 4> prefixes { "mailto:", "tel:", "http://", "https://" };
    for (auto prefix : prefixes) {
        if (!address.starts_with(prefix))
            continue;
        auto rest = address.substr(prefix.size());
        // "tel:12" passes and "tel:1" does not, as two characters must follow the prefix. No
        // prefix in the list begins another, so the first match can decide.
        return rest.size() >= 2 && is_word_character(rest[0]) && rest[1] != '\n';
    }
    return false;
}

std::expected<void, std::string> open_url(std::string const& address)
{
    if (!is_openable_address(address))
        return std::unexpected("Only http, https, mailto and tel addresses can be opened");
    GError* raw = nullptr;
    if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &raw)) {
        // Takes ownership of the GError, so it is freed after its message has been copied.
        gtk::GErrorPtr error(raw);
        return std::unexpected(error ? std::string(error->message) : std::string("No application could open the address"));
    }
    return {};
}

}
