// libFuzzer target: any bytes a client sends to the loopback receiver.
#include "auth/callback_request.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<char const*>(data), size);
    auto found = quorvel::auth::parse_callback_request(bytes);

    // What reaches the page is text: every field already valid UTF-8.
    for (auto const* field : { &found.code, &found.state, &found.error })
        if (*field && quorvel::auth::decode_utf8_lossy(**field) != **field)
            std::abort();
    // An error is only read when there is no code, a state only with one.
    if ((found.code && found.error) || (!found.code && found.state))
        std::abort();
    // Decoding is stable: valid text comes back unchanged.
    auto text = quorvel::auth::decode_utf8_lossy(bytes);
    if (quorvel::auth::decode_utf8_lossy(text) != text)
        std::abort();
    return 0;
}
