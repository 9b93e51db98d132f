#pragma once

// Reading the browser's redirect to the loopback receiver. Pure functions on
// bytes, so the fuzz target can drive them without sockets.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::auth {

// What the redirect's query carried. A code takes its state with it; an error
// is only looked at when there is no code.
struct CallbackRequest {
    std::optional<std::string> code;
    std::optional<std::string> state;
    std::optional<std::string> error;

    bool operator==(CallbackRequest const&) const = default;
};

// Reads the request text of one HTTP request (as much of it as arrived): the
// target of its request line, parsed as "http://localhost" + target. Any path
// is accepted; a request that has no target or whose address does not parse
// yields nothing.
CallbackRequest parse_callback_request(std::string_view request_bytes);

// The bytes as UTF-8, every invalid sequence replaced by U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// The query of an http address (without "?"), percent-encoded as it stands;
// std::nullopt when the address does not parse. An address without a query
// has an empty one.
std::optional<std::string> http_url_query(std::string_view url);

// application/x-www-form-urlencoded pairs, "+" read as a space, percent-decoded.
std::vector<std::pair<std::string, std::string>> form_urlencoded_pairs(std::string_view query);

}
