/*
 * Reads typed arguments out of an Invocation and words the shell's standard rejections. A handler
 * calls argument or optional_argument, which look the key up and pass its value to
 * detail::convert_argument; a value that does not fit becomes an invalid_argument text built with
 * detail::argument_kind. Failures are returned as strings inside std::expected, ready to be handed
 * to reply.
 */
#pragma once

#include "application.h"

#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace quorvel::platform {

// The shell's standard rejections; the pages show or log them as they are.
inline std::string command_not_found(std::string_view command)
{
    return "Command " + std::string(command) + " not found";
}

inline std::string not_allowed_by_acl(std::string_view key)
{
    return "Command " + std::string(key) + " not allowed by ACL";
}

inline std::string invalid_argument(std::string_view command, std::string_view key, std::string_view reason)
{
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

namespace detail {

// The bool test must precede the integral one, since bool is itself an integral type;
// convert_argument keeps the same order.
template<typename T>
constexpr std::string_view argument_kind()
{
    if constexpr (std::is_same_v<T, bool>)
        return "a boolean";
    else if constexpr (std::is_same_v<T, std::string>)
        return "a string";
    else if constexpr (std::is_integral_v<T>)
        return "an integer";
    else if constexpr (std::is_floating_point_v<T>)
        return "a number";
    else
        return "a JSON value";
}

// Converts only between matching JSON types: the string "5" is no integer, and neither is 2.0. An
// empty result means the wrong type or a number outside T's range.
template<typename T>
std::optional<T> convert_argument(Json const& value)
{
    if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (value.is_boolean())
            return value.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (value.is_string())
            return value.get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
        // Unsigned is tested first because is_number_integer is also true for unsigned values, and
        // those above the int64 range would not survive the signed read. For a 32-bit int,
        // 3000000000 exceeds 2147483647 and is refused; -1 is refused for an unsigned T.
        if (value.is_number_unsigned()) {
            auto number = value.get<std::uint64_t>();
            if (number <= std::uint64_t(std::numeric_limits<T>::max()))
                return T(number);
        } else if (value.is_number_integer()) {
            auto number = value.get<std::int64_t>();
            if constexpr (std::is_signed_v<T>) {
                if (number >= std::int64_t(std::numeric_limits<T>::min()) && number <= std::int64_t(std::numeric_limits<T>::max()))
                    return T(number);
            } else {
                if (number >= 0 && std::uint64_t(number) <= std::uint64_t(std::numeric_limits<T>::max()))
                    return T(number);
            }
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        // Integers are accepted too, so 3 arrives as 3.0.
        if (value.is_number())
            return value.get<T>();
    } else {
        static_assert(std::is_same_v<T, Json>, "unsupported argument type");
    }
    return std::nullopt;
}

}

// One optional argument of a call: missing or null is absent; a value of the
// wrong type is the invalid-argument rejection naming command and key.
template<typename T>
std::expected<std::optional<T>, std::string> optional_argument(Invocation const& invocation, std::string_view key)
{
    // The result has two layers: the outer one fails on a bad value, the inner one is empty when
    // the key is absent. Null args count as having no keys, while an array or a string is
    // rejected.
    if (invocation.args.is_null())
        return std::optional<T>();
    if (!invocation.args.is_object())
        return std::unexpected(invalid_argument(invocation.command, key, "the arguments must be a JSON object"));
    auto it = invocation.args.find(std::string(key));
    if (it == invocation.args.end() || it->is_null())
        return std::optional<T>();
    if (auto value = detail::convert_argument<T>(*it))
        return value;
    return std::unexpected(invalid_argument(invocation.command, key, "expected " + std::string(detail::argument_kind<T>())));
}

// One required argument of a call.
template<typename T>
std::expected<T, std::string> argument(Invocation const& invocation, std::string_view key)
{
    auto value = optional_argument<T>(invocation, key);
    if (!value)
        return std::unexpected(value.error());
    // Null is treated like a missing key here, even for T = Json, because optional_argument
    // reports both as absent.
    if (!*value)
        return std::unexpected(invalid_argument(invocation.command, key,
            "command " + invocation.command + " missing required key " + std::string(key)));
    return std::move(**value);
}

}
