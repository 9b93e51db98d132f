// libFuzzer target: any address a page asks the shell to open in the default
// browser (an integration item's link, a link in a note). Checked against the
// pattern the rule is written from, ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+,
// run by std::regex ("." as "[^\n]": std::regex's "." also stops at "\r").
#include "platform/plugins/opener.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string address(reinterpret_cast<char const*>(data), size);
    bool openable = quorvel::platform::plugins::is_openable_address(address);

    static std::regex const pattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+))[^\n]+)");
    if (openable != std::regex_search(address, pattern, std::regex_constants::match_continuous))
        std::abort();
    // Nothing else ever reaches the system's opener: no file, no custom handler, no program.
    if (openable && !address.starts_with("http://") && !address.starts_with("https://") && !address.starts_with("mailto:")
        && !address.starts_with("tel:"))
        std::abort();
    return 0;
}
