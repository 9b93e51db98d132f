#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::auth {

// The session token as the keychain item and `get_auth_token` hold it.
struct AuthToken {
    std::string token;
    // Seconds since the Unix epoch; absent when the service gave no expiry.
    std::optional<std::int64_t> expires_at;

    bool operator==(AuthToken const&) const = default;
};

// {"token": ..., "expires_at": ... or null}, keys in that order, both always present.
nlohmann::ordered_json auth_token_json(AuthToken const&);

// The same as compact JSON text: the keychain item's secret.
std::string write_auth_token(AuthToken const&);

// Reads what write_auth_token wrote, and also accepts the keys in any order,
// unknown keys and a missing expiry. A missing or non-string token, an expiry
// that is not a 64-bit signed integer, a repeated key or text after the object
// is an error; the error text says what is wrong.
std::expected<AuthToken, std::string> read_auth_token(std::string_view json);

}
