// libFuzzer target: any address a web view reports for a navigation or a
// request of the shell's scheme, checked against the shell's own origin. Only
// what lies under that origin may reach the bridge or the asset table.
#include "platform/gtk/scheme_handler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view uri(reinterpret_cast<char const*>(data), size);
    for (std::string_view origin : { "quorvel-app://localhost", "quorvel-app://localhost:8080" }) {
        if (!quorvel::platform::gtk::is_within_origin(uri, origin))
            continue;
        // The address's scheme and authority are the origin's, whole: no longer host, no user
        // name, no other port glued on.
        auto authority_end = uri.find_first_of("/?#", origin.find("://") + 3);
        if (uri.substr(0, authority_end) != origin)
            std::abort();
    }
    return 0;
}
