#pragma once

// The bodies of the sign-in and token commands, taking the argument object
// the page sent (camelCase keys) and answering the JSON the page receives or
// the text its promise is rejected with.
//
// The token commands are called on the main thread and answer later through
// its main loop, once the keychain has answered; start_oauth_listener and
// start_oauth_flow block briefly and belong on the task pool.

#include "platform/core/application.h"

#include <expected>
#include <functional>
#include <string>

namespace quorvel::auth {

using CommandAnswer = std::expected<platform::Json, std::string>;

using AnswerDone = std::function<void(CommandAnswer)>;

// {} -> {"token": ..., "expires_at": ... or null}, or null when none is stored.
void get_auth_token_command(platform::Json const& args, AnswerDone);
// {"token": string, "expiresAt"?: integer or null} -> null.
void set_auth_token_command(platform::Json const& args, AnswerDone);
// {} -> null.
void clear_auth_token_command(platform::Json const& args, AnswerDone);
// {} -> "http://127.0.0.1:<port>/callback".
CommandAnswer start_oauth_listener_command(platform::Application&, platform::Json const& args);
// {"authUrl": string} -> "OAuth flow started. Waiting for callback...".
CommandAnswer start_oauth_flow_command(platform::Application&, platform::Json const& args);

}
