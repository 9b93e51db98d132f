#include "token_store.h"

#include <cstdio>

namespace quorvel::auth {

TokenCache AUTH_TOKEN;

std::expected<std::optional<AuthToken>, std::string> get_auth_token(TokenCache& cache, KeyringOpener const& open)
{
    {
        std::lock_guard lock(cache.mutex);
        if (cache.token)
            return cache.token;
    }

    auto entry = open();
    if (!entry)
        return std::unexpected(entry.error());

    // A read that fails (no item, access refused, a secret that is not text)
    // is no token: the page then signs in again.
    std::optional<AuthToken> token;
    auto stored = (*entry)->read();
    if (!stored)
        std::fprintf(stderr, "Could not read the stored token: %s\n", stored.error().c_str());
    if (stored && *stored) {
        auto parsed = read_auth_token(**stored);
        if (!parsed)
            return std::unexpected("Failed to parse stored token: " + parsed.error());
        token = std::move(*parsed);
    }

    std::lock_guard lock(cache.mutex);
    cache.token = token;
    return token;
}

std::expected<void, std::string> set_auth_token(AuthToken token, TokenCache& cache, KeyringOpener const& open)
{
    // Held over the store's write, so two writers cannot leave the cache and
    // the item holding different tokens.
    std::lock_guard lock(cache.mutex);
    cache.token = token;

    auto entry = open();
    if (!entry)
        return std::unexpected(entry.error());
    return (*entry)->write(write_auth_token(token));
}

std::expected<void, std::string> clear_auth_token(TokenCache& cache, KeyringOpener const& open)
{
    std::lock_guard lock(cache.mutex);
    cache.token.reset();

    auto entry = open();
    if (!entry)
        return std::unexpected(entry.error());
    return (*entry)->remove();
}

}
