/*
 * Translates between the JSON of the page's commands and the typed sign-in and token functions,
 * passing errors on as text. The token commands move the page's callback into the one they hand to
 * the store, so the answer comes from there, except that bad arguments are answered at once. The
 * two sign-in commands return their answer directly.
 */
#include "auth_commands.h"

#include "loopback_receiver.h"
#include "token_store.h"

#include "platform/core/commands.h"

#include <cstdint>

namespace quorvel::auth {

using json = platform::Json;

namespace {

// The arguments are checked before a body runs: a missing required key or a
// value of the wrong type rejects the call and changes nothing.
platform::Invocation call_of(std::string command, json const& args) { return { {}, std::move(command), args }; }

}

void get_auth_token_command(json const&, AnswerDone done)
{
    get_auth_token([done = std::move(done)](auto token) {
        if (!token)
            return done(std::unexpected(token.error()));
        // Two layers: the outer one tells whether the read worked, the inner one whether a token
        // is stored. No token is a normal answer, null, and not an error.
        done(*token ? auth_token_json(**token) : json(nullptr));
    });
}

void set_auth_token_command(json const& args, AnswerDone done)
{
    auto call = call_of("set_auth_token", args);
    auto token = platform::argument<std::string>(call, "token");
    if (!token)
        return done(std::unexpected(token.error()));
    // Fails only on a wrong type; a missing expiry passes as an empty value.
    auto expires_at = platform::optional_argument<std::int64_t>(call, "expiresAt");
    if (!expires_at)
        return done(std::unexpected(expires_at.error()));
    // Both moves wait until the checks are over, because the early returns above still need the
    // callback.
    set_auth_token({ std::move(*token), *expires_at }, [done = std::move(done)](auto stored) {
        if (!stored)
            return done(std::unexpected(stored.error()));
        done(json(nullptr));
    });
}

void clear_auth_token_command(json const&, AnswerDone done)
{
    clear_auth_token([done = std::move(done)](auto cleared) {
        if (!cleared)
            return done(std::unexpected(cleared.error()));
        done(json(nullptr));
    });
}

CommandAnswer start_oauth_listener_command(platform::Application& app, json const&)
{
    auto address = start_oauth_listener(app);
    if (!address)
        return std::unexpected(address.error());
    return json(*address);
}

CommandAnswer start_oauth_flow_command(platform::Application&, json const& args)
{
    auto auth_url = platform::argument<std::string>(call_of("start_oauth_flow", args), "authUrl");
    if (!auth_url)
        return std::unexpected(auth_url.error());
    // Reached only with a string; a failure to start the flow reaches the page in the same form as
    // a bad argument.
    auto started = start_oauth_flow(*auth_url);
    if (!started)
        return std::unexpected(started.error());
    return json(*started);
}

}
