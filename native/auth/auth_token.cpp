#include "auth_token.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <set>

namespace quorvel::auth {

using nlohmann::json;

std::string write_auth_token(AuthToken const& value)
{
    // Built by hand rather than through a json object, whose keys are sorted:
    // the order token, expires_at is part of the stored form.
    std::string text = "{\"token\":";
    text += json(value.token).dump();
    text += ",\"expires_at\":";
    text += value.expires_at ? std::to_string(*value.expires_at) : "null";
    text += '}';
    return text;
}

namespace {

// nlohmann's messages begin with "[json.exception.parse_error.101] " and end
// with "; last read: '...'", the text under the cursor. That text can be a piece
// of the token itself, and the page logs this message, so it is cut off.
std::string reader_message(json::exception const& error)
{
    std::string_view text = error.what();
    if (auto end = text.find("] "); text.starts_with("[json.exception.") && end != std::string_view::npos)
        text.remove_prefix(end + 2);
    if (auto last_read = text.find("; last read:"); last_read != std::string_view::npos)
        text = text.substr(0, last_read);
    return std::string(text);
}

}

std::expected<AuthToken, std::string> read_auth_token(std::string_view text)
{
    // The DOM parser keeps the last of two equal keys without a word, so the
    // top-level keys are watched while parsing.
    std::set<std::string> seen;
    std::optional<std::string> repeated;
    auto watch_keys = [&](int depth, json::parse_event_t event, json& parsed) {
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
        return std::unexpected(reader_message(error));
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
