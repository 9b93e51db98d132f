#pragma once

#include <string>
#include <string_view>

namespace quorvel::platform {

// The value of one hexadecimal digit, or -1.
int hex_value(char);

// "%41" becomes the byte 0x41; a "%" not followed by two hexadecimal digits
// stays as it is. The result is bytes, not necessarily UTF-8.
std::string percent_decode_bytes(std::string_view);

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD, one for
// each maximal subpart (the longest valid beginning of a sequence); the byte
// that broke a sequence starts afresh.
std::string valid_utf8(std::string_view bytes);

}
