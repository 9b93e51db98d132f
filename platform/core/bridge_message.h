#pragma once

// The messages a page's bridge sends to the shell, one JSON text each:
//   {"kind":"invoke","id":N,"cmd":"name","args":{...}}
// The bridge writes the id before the command and its arguments, so the id of
// a message that does not parse further on can still be found and answered.

#include "application.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::platform {

struct PageCall {
    long long id { 0 };
    std::string command;
    Json args;
};

// A message the shell cannot act on. With an id, the page is waiting for an
// answer and gets `error` as its rejection; without one there is nobody to answer.
struct UnreadableMessage {
    std::optional<long long> id;
    std::string error;
};

std::expected<PageCall, UnreadableMessage> read_page_message(std::string_view text);

// The reader's message for a text that is not JSON, without the text itself
// (what it quotes may be a piece of a token or a password).
std::string json_error_text(nlohmann::detail::exception const&);

}
