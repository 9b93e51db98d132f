/*
 * Converts the session token to and from its JSON text. auth_token_json builds the object,
 * write_auth_token prints it, and read_auth_token parses text back, turning parse exceptions into
 * error strings. Reading goes from syntax to repeated keys, then to the object's shape, then to
 * the two fields, and the first problem found decides the error.
 */
#include "auth_token.h"

#include "platform/core/bridge_message.h"

#include <limits>
#include <set>

namespace quorvel::auth {

using json = nlohmann::ordered_json;

json auth_token_json(AuthToken const& value)
{
    // The order token, expires_at is part of the stored form and of the answer.
    return json { { "token", value.token }, { "expires_at", value.expires_at ? json(*value.expires_at) : json(nullptr) } };
}

std::string write_auth_token(AuthToken const& value)
{
    return auth_token_json(value).dump();
}

std::expected<AuthToken, std::string> read_auth_token(std::string_view text)
{
    // The DOM parser keeps the last of two equal keys without a word, so the
    // top-level keys are watched while parsing.
    std::set<std::string> seen;
    std::optional<std::string> repeated;
    auto watch_keys = [&](int depth, json::parse_event_t event, json& parsed) {
        // Depth 1 is a key of the outermost object: in {"a":{"a":1}} the inner "a" arrives at
        // depth 2 and is not compared. Only the first repeat is kept for the message.
        if (event == json::parse_event_t::key && depth == 1 && !repeated) {
            auto key = parsed.get<std::string>();
            if (!seen.insert(key).second)
                repeated = std::move(key);
        }
        return true;
    };

    json document;
    try {
        document = json::parse(text, watch_keys);
    } catch (json::exception const& error) {
        return std::unexpected(platform::json_error_text(error));
    }
    if (repeated)
        return std::unexpected("duplicate field `" + *repeated + "`");
    if (!document.is_object())
        return std::unexpected(std::string("expected an object, found ") + document.type_name());

    AuthToken result;
    auto token = document.find("token");
    if (token == document.end())
        return std::unexpected("missing field `token`");
    if (!token->is_string())
        return std::unexpected(std::string("invalid type for `token`: expected a string, found ") + token->type_name());
    result.token = token->get<std::string>();

    auto expiry = document.find("expires_at");
    if (expiry != document.end() && !expiry->is_null()) {
        // The parser stores non-negative integers as unsigned, and is_number_integer() is true for
        // both kinds, so this branch takes negative values alone. 1700000000 goes to the range
        // check below; 9223372036854775808, one above the signed maximum, falls through to the
        // error, as does 1.5.
        if (expiry->is_number_integer() && !expiry->is_number_unsigned())
            result.expires_at = expiry->get<std::int64_t>();
        else if (expiry->is_number_unsigned()
            && expiry->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            result.expires_at = static_cast<std::int64_t>(expiry->get<std::uint64_t>());
        else
            return std::unexpected("invalid value for `expires_at`: expected a signed 64-bit integer, found "
                + (expiry->is_number() ? expiry->dump() : std::string(expiry->type_name())));
    }
    return result;
}

}
