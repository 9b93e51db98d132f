#pragma once

#include "callback_request.h"

#include <asio/any_io_executor.hpp>
#include "platform/core/application.h"

#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvel::auth {

// Hands one event to the page of the window "main". Called once per
// receiver, from a thread of the task pool.
using EventSender = std::function<void(std::string const& event, platform::Json const& payload)>;

// The page the browser shows after the redirect, whatever it carried.
std::string_view callback_page();

// The receiver's whole answer: status line, headers, blank line, page.
std::string const& callback_response();

// The event that a redirect yields: "oauth-code-received" {code, state} when it
// has a code, otherwise "oauth-error" with its error or "Invalid OAuth callback".
std::pair<std::string, platform::Json> callback_event(CallbackRequest const&);

// How long an accepted connection may stay silent before it is dropped
// unanswered: a browser's redirect arrives at once, while an idle connection
// (a browser's speculative one, any local program) must not hold the flow.
inline constexpr std::chrono::steady_clock::duration callback_read_deadline = std::chrono::seconds(10);

// Binds 127.0.0.1 on a port the system picks and leaves a receiver waiting
// there, on the executor, for the one connection that sends a request within
// `read_deadline`: it answers callback_response(), sends callback_event() and
// closes the port. Connections that stay silent are closed without an answer
// while the receiver goes on listening. Answers the redirect address
// "http://127.0.0.1:<port>/callback".
std::expected<std::string, std::string> start_oauth_listener(asio::any_io_executor, EventSender,
    std::chrono::steady_clock::duration read_deadline = callback_read_deadline);

// The same on the application's task pool; the event goes to "main" alone,
// emitted on the main thread.
std::expected<std::string, std::string> start_oauth_listener(platform::Application&);

// Opens the authorization address in the default browser, under the rule of
// the open-URL plugin (web, mail and telephone addresses only).
std::expected<std::string, std::string> start_oauth_flow(std::string const& auth_url);

}
