#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace quorvel::platform::plugins {

// Whether a page may have the address opened outside the shell: a web
// address ("http://", "https://"), "mailto:" or "tel:", each followed by a
// word character (letter, digit or underscore) and at least one more
// character. Any other scheme (file:, a custom handler, ...) is refused, so a
// page cannot hand the system opener an arbitrary program or file.
bool is_openable_address(std::string_view address);

// Opens the address with the desktop's default handler for its scheme (the
// default browser for a web address). Fails with a readable text when the
// address is refused or no handler could be started; the text never repeats
// the address.
std::expected<void, std::string> open_url(std::string const& address);

}
