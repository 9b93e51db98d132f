#pragma once

#include "auth_token.h"

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quorvel::auth {

// The one credential item that holds the session token. Error texts are the
// credential store's own and go to the page unchanged.
class KeyringEntry {
public:
    virtual ~KeyringEntry() = default;

    // The item's secret as text; nullopt when there is no item.
    virtual std::expected<std::optional<std::string>, std::string> read() = 0;
    // Creates the item or replaces its secret.
    virtual std::expected<void, std::string> write(std::string const& secret) = 0;
    // Deleting an item that does not exist succeeds.
    virtual std::expected<void, std::string> remove() = 0;
};

using KeyringOpener = std::function<std::expected<std::unique_ptr<KeyringEntry>, std::string>()>;

// The item of service "quorvel", account "auth_token" in the Secret Service's
// default collection. Fails when no Secret Service answers: there is no
// fallback to a plain file.
std::expected<std::unique_ptr<KeyringEntry>, std::string> keyring_entry();

// The process-wide copy of the last token stored or read, shared by every
// window. One mutex; nothing else is locked while it is held.
struct TokenCache {
    std::mutex mutex;
    std::optional<AuthToken> token;
};

extern TokenCache AUTH_TOKEN;

// The cached token if there is one; otherwise the stored one (nullopt when
// nothing can be read), which is then cached. Stored text that is not a token
// fails with "Failed to parse stored token: " and leaves the cache empty.
std::expected<std::optional<AuthToken>, std::string> get_auth_token(
    TokenCache& = AUTH_TOKEN, KeyringOpener const& = keyring_entry);

// Caches the token, then stores it. The cache keeps the new token even when
// the store fails, so this process goes on with it.
std::expected<void, std::string> set_auth_token(
    AuthToken, TokenCache& = AUTH_TOKEN, KeyringOpener const& = keyring_entry);

// Empties the cache, then deletes the item; no item is no error.
std::expected<void, std::string> clear_auth_token(TokenCache& = AUTH_TOKEN, KeyringOpener const& = keyring_entry);

}
