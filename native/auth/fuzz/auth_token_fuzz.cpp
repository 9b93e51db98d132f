// libFuzzer target: whatever text the keychain item holds when the stored
// session is read back (another program can write that item).
#include "auth/auth_token.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto token = quorvel::auth::read_auth_token(text);
    if (!token) {
        // A refusal says why, for the page's "Failed to parse stored token: ..." text.
        if (token.error().empty())
            std::abort();
        return 0;
    }
    // What was accepted is written back in the one compact form and reads the same.
    auto written = quorvel::auth::write_auth_token(*token);
    auto again = quorvel::auth::read_auth_token(written);
    if (!again || *again != *token || quorvel::auth::write_auth_token(*again) != written)
        std::abort();
    return 0;
}
