/*
 * Pins down the JSON text form of an AuthToken from both sides. Write cases compare the output of
 * write_auth_token with an exact string and then parse that string again, so writer and reader are
 * held to one form. Read cases give read_auth_token hand-written JSON and expect either a token or
 * a failure with a certain piece of text in it. The last test looks at the error text itself,
 * which has to be free of the token's characters.
 */
#include "auth/auth_token.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorvel::auth;

namespace {

struct WriteCase {
    char const* name;
    AuthToken token;
    char const* json;
};

// GoogleTest picks up PrintTo when it prints a parameter, so a failure shows the case's name
// instead of the raw bytes of the struct.
void PrintTo(WriteCase const& c, std::ostream* out) { *out << c.name; }

class AuthTokenWriting : public testing::TestWithParam<WriteCase> { };

TEST_P(AuthTokenWriting, IsCompactWithBothKeysInOrder)
{
    auto const& c = GetParam();
    EXPECT_EQ(write_auth_token(c.token), c.json);
    auto back = read_auth_token(c.json);
    // ASSERT leaves the test here on failure, because dereferencing an expected that holds an
    // error is undefined.
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, c.token);
}

INSTANTIATE_TEST_SUITE_P(Cases, AuthTokenWriting,
    testing::Values(
        WriteCase { "with_expiry", { "eyJ.abc.def", 1767225600 }, R"({"token":"eyJ.abc.def","expires_at":1767225600})" },
        WriteCase { "without_expiry", { "t", std::nullopt }, R"({"token":"t","expires_at":null})" },
        WriteCase { "escapes", { "a\"b\\c\nd\x01 é", -5 }, "{\"token\":\"a\\\"b\\\\c\\nd\\u0001 é\",\"expires_at\":-5}" },
        WriteCase { "extremes", { "", std::numeric_limits<std::int64_t>::min() },
            R"({"token":"","expires_at":-9223372036854775808})" },
        WriteCase { "largest", { "x", std::numeric_limits<std::int64_t>::max() },
            R"({"token":"x","expires_at":9223372036854775807})" }),
    [](auto const& info) { return info.param.name; });

struct ReadCase {
    char const* name;
    char const* json;
    // Either the token read, or a piece of the error text.
    std::optional<AuthToken> token;
    // Looked for as a substring, so a case can name the field concerned without fixing the whole
    // sentence. It is read when no token is expected.
    char const* error = "";
};

void PrintTo(ReadCase const& c, std::ostream* out) { *out << c.name; }

class AuthTokenReading : public testing::TestWithParam<ReadCase> { };

TEST_P(AuthTokenReading, AcceptsTheStoredFormAndRefusesAnythingElse)
{
    auto const& c = GetParam();
    auto read = read_auth_token(c.json);
    if (c.token) {
        ASSERT_TRUE(read.has_value()) << read.error();
        EXPECT_EQ(*read, *c.token);
    } else {
        // The message is evaluated when the assertion fails, which means a token was read, so
        // read-> is valid there.
        ASSERT_FALSE(read.has_value()) << "read " << read->token;
        EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
    }
}

// An expiry must be written as an integer: 1e3 is refused although it equals 1000, and
// 9223372036854775808 is one past the int64 maximum. A repeated key is refused even when the key
// is unknown and would otherwise be skipped.
INSTANTIATE_TEST_SUITE_P(Cases, AuthTokenReading,
    testing::Values(
        ReadCase { "keys_in_any_order", R"({"expires_at":42,"token":"t"})", AuthToken { "t", 42 } },
        ReadCase { "unknown_keys_skipped", R"({"kind":"jwt","token":"t","meta":{"a":[1,{"b":null}]},"expires_at":7})",
            AuthToken { "t", 7 } },
        ReadCase { "missing_expiry", R"({"token":"t"})", AuthToken { "t", std::nullopt } },
        ReadCase { "null_expiry", R"({"token":"t","expires_at":null})", AuthToken { "t", std::nullopt } },
        ReadCase { "surrounding_white_space", " \n{ \"token\" : \"t\" }\n ", AuthToken { "t", std::nullopt } },
        ReadCase { "negative_expiry", R"({"token":"t","expires_at":-1})", AuthToken { "t", -1 } },
        ReadCase { "missing_token", R"({"expires_at":1})", std::nullopt, "missing field `token`" },
        ReadCase { "null_token", R"({"token":null})", std::nullopt, "`token`" },
        ReadCase { "number_token", R"({"token":12})", std::nullopt, "`token`" },
        ReadCase { "fractional_expiry", R"({"token":"t","expires_at":1.5})", std::nullopt, "`expires_at`" },
        ReadCase { "exponent_expiry", R"({"token":"t","expires_at":1e3})", std::nullopt, "`expires_at`" },
        ReadCase { "string_expiry", R"({"token":"t","expires_at":"1"})", std::nullopt, "`expires_at`" },
        ReadCase { "expiry_past_int64", R"({"token":"t","expires_at":9223372036854775808})", std::nullopt, "`expires_at`" },
        ReadCase { "repeated_token", R"({"token":"a","token":"b"})", std::nullopt, "duplicate field `token`" },
        ReadCase { "repeated_expiry", R"({"token":"a","expires_at":1,"expires_at":2})", std::nullopt,
            "duplicate field `expires_at`" },
        ReadCase { "repeated_unknown_key", R"({"token":"a","x":1,"x":1})", std::nullopt, "duplicate field `x`" },
        ReadCase { "text_after_the_object", R"({"token":"t"}x)", std::nullopt, "" },
        ReadCase { "second_object", R"({"token":"t"}{})", std::nullopt, "" },
        ReadCase { "not_an_object", R"(["t"])", std::nullopt, "expected an object" },
        ReadCase { "empty", "", std::nullopt, "" },
        ReadCase { "not_json", "eyJhbGciOi.plain-token", std::nullopt, "" }),
    [](auto const& info) { return info.param.name; });

// The inputs break in different places: a string that does not end, a raw line feed inside a
// string, a comma before the closing brace, and text that is not JSON.
TEST(AuthTokenReading, ErrorTextNeverQuotesTheStoredToken)
{
    // The page logs this text; the reader's "last read" excerpt would be the token.
    for (auto const* stored : { R"({"token":"s3cret-value)", "{\"token\":\"s3cret-value\n\"}", R"({"token":"s3cret-value",})",
             "s3cret-value" }) {
        auto read = read_auth_token(stored);
        ASSERT_FALSE(read.has_value()) << stored;
        EXPECT_EQ(read.error().find("s3cret"), std::string::npos) << read.error();
        EXPECT_FALSE(read.error().empty());
    }
}

}
