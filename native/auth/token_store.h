#pragma once

#include "auth_token.h"

#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quorvel::auth {

// Why the credential store did not do what was asked, as far as a person can act on it.
enum class KeyringProblem {
    // No Secret Service answers on the session bus.
    Unavailable,
    // There is no keyring (collection) to keep the item in.
    NoKeyring,
    // There was none, and the prompt to create one was cancelled (or could not be shown).
    CreateCancelled,
    // The keyring is locked.
    Locked,
    // It is locked, and the prompt to unlock it was cancelled (or could not be shown).
    UnlockCancelled,
    // Any other refusal.
    Refused,
};

struct KeyringFailure {
    KeyringProblem problem { KeyringProblem::Refused };
    // The store's own text, for the program's log: it names D-Bus objects, not
    // what a person can do, so pages never see it.
    std::string detail;
};

template<typename T>
using KeyringResult = std::expected<T, KeyringFailure>;
template<typename T>
using KeyringDone = std::function<void(KeyringResult<T>)>;

// The one credential item that holds the session token. Every operation
// answers once, later, through the main loop of the thread that asked: a
// keyring prompt (a new keyring's password, an unlock) can stay open for as
// long as the user takes, and the windows go on drawing meanwhile.
class KeyringEntry {
public:
    virtual ~KeyringEntry() = default;

    // The item's secret as text; nullopt when there is no item.
    virtual void read(KeyringDone<std::optional<std::string>>) = 0;
    // Creates the item or replaces its secret.
    virtual void write(std::string secret, KeyringDone<void>) = 0;
    // Deleting an item that does not exist succeeds.
    virtual void remove(KeyringDone<void>) = 0;
};

using KeyringOpener = std::function<std::expected<std::unique_ptr<KeyringEntry>, KeyringFailure>()>;

// The item of service "quorvel", account "auth_token" in the Secret Service's
// default collection. Opening does no I/O: a Secret Service that does not
// answer fails each operation with Unavailable; there is no fallback to a
// plain file.
std::expected<std::unique_ptr<KeyringEntry>, KeyringFailure> keyring_entry();

// What the page is told when the keychain failed: what could not be done and
// why, in words.
enum class KeyringAction { Read, Save, Remove };
std::string keyring_message(KeyringAction, KeyringFailure const&);

// The process-wide copy of the last token stored or read, shared by every
// window. The mutex guards the token and its change count only, and is held
// for a read or an update, never across a keychain operation; nothing else is
// locked while it is held.
struct TokenCache {
    std::mutex mutex;
    std::optional<AuthToken> token;
    // Counts sets and clears: a keychain read that began before one of them
    // does not overwrite what it put in the cache.
    std::uint64_t changes { 0 };

    // The keychain operations, run one at a time in the order they were asked
    // for, so the item ends holding what the last set or clear left in the
    // cache. Used on the main thread only, outside the lock.
    struct Queue {
        std::deque<std::function<void(std::function<void()> finished)>> waiting;
        bool running { false };
    } queue;
};

extern TokenCache AUTH_TOKEN;

template<typename T>
using TokenDone = std::function<void(std::expected<T, std::string>)>;

// The cached token if there is one; otherwise the stored one (nullopt when
// nothing can be read), which is then cached. Stored text that is not a token
// fails with "Failed to parse stored token: " and leaves the cache empty.
void get_auth_token(TokenDone<std::optional<AuthToken>>, TokenCache& = AUTH_TOKEN, KeyringOpener const& = keyring_entry);

// Caches the token, then stores it. The cache keeps the new token even when
// the store fails, so this process goes on with it.
void set_auth_token(AuthToken, TokenDone<void>, TokenCache& = AUTH_TOKEN, KeyringOpener const& = keyring_entry);

// Empties the cache, then deletes the item; no item is no error.
void clear_auth_token(TokenDone<void>, TokenCache& = AUTH_TOKEN, KeyringOpener const& = keyring_entry);

}
