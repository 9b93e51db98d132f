/*
 * Passes raw message text to read_page_message and checks both outcomes: a call with its id,
 * command and arguments, or an error that still carries the id when the text yields one. The id
 * decides whether the page can be told about the failure, so the table checks it together with the
 * start of the error text. The cases are plain string literals, so no window or page is involved.
 */
#include "core/bridge_message.h"

#include <gtest/gtest.h>

using namespace quorvel::platform;

TEST(BridgeMessage, ACallIsReadWithItsIdCommandAndArguments)
{
    auto call = read_page_message(R"({"kind":"invoke","id":12,"cmd":"focus_main_window","args":{"path":"/kanban"}})");
    ASSERT_TRUE(call) << call.error().error;
    EXPECT_EQ(call->id, 12);
    EXPECT_EQ(call->command, "focus_main_window");
    EXPECT_EQ(call->args.dump(), R"({"path":"/kanban"})");

    // A call without args must come out with an empty object, not null, so that a handler can look
    // up keys straight away.
    auto bare = read_page_message(R"({"kind":"invoke","id":3,"cmd":"hide_focus_bar"})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->args, Json::object());
}

TEST(BridgeMessage, EveryUnreadableMessageWithAnIdGetsAnError)
{
    // id is what the error must carry, nullopt when no reply can be addressed. error_start is only
    // a prefix, because the reader appends the parser's own detail to some messages.
    struct Case {
        char const* text;
        std::optional<long long> id;
        char const* error_start;
    } const cases[] = {
        // JSON.stringify writes a lone surrogate as an escape that no strict reader accepts.
        { R"({"kind":"invoke","id":7,"cmd":"echo","args":{"title":"\ud800 x"}})", 7, "The shell could not read this call: " },
        { R"({"kind":"invoke","id":8,"cmd":"\udfff"})", 8, "The shell could not read this call: " },
        { R"({"kind":"invoke","id":9,"cmd":"echo","args":{"id":1,"cut)", 9, "The shell could not read this call: " },
        { R"({"kind":"invoke","id":10,"args":{}})", 10, "The call names no command" },
        { R"({"kind":"invoke","id":11,"cmd":42})", 11, "The call names no command" },
        { R"({"kind":"listen","id":12,"cmd":"echo"})", 12, "The shell does not know this kind of message" },
        // Nobody to answer: no id, or one the page cannot have sent.
        { R"({"kind":"invoke","cmd":"echo","args":{"id":5}})", std::nullopt, "A bridge message needs an integer id" },
        { R"({"kind":"invoke","id":"5","cmd":"echo"})", std::nullopt, "A bridge message needs an integer id" },
        { R"({"kind":"invoke","args":{"id":5,"x":"\ud800"}})", std::nullopt, "The shell could not read this call: " },
        { "[1,2]", std::nullopt, "A bridge message must be a JSON object" },
        { "not json", std::nullopt, "The shell could not read this call: " },
    };
    for (auto const& c : cases) {
        // The truncated case has id 9 at the top level and id 1 inside args. Answering 1 would
        // settle another call, so only the outer id counts, even in text that does not parse.
        auto call = read_page_message(c.text);
        ASSERT_FALSE(call) << c.text;
        EXPECT_EQ(call.error().id, c.id) << c.text;
        EXPECT_TRUE(call.error().error.starts_with(c.error_start)) << c.text << ": " << call.error().error;
    }
}

TEST(BridgeMessage, TheErrorNeverQuotesTheMessage)
{
    // The bad escape directly follows the token, so a parser message that quoted the last text it
    // read would carry the token into the error.
    auto call = read_page_message(R"({"kind":"invoke","id":1,"cmd":"set_auth_token","args":{"token":"secret-token-text\ud800"}})");
    ASSERT_FALSE(call);
    EXPECT_EQ(call.error().error.find("secret"), std::string::npos) << call.error().error;
    EXPECT_NE(call.error().error.find("surrogate"), std::string::npos) << "says what is wrong: " << call.error().error;
}
