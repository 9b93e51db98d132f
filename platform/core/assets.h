#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {

// One file as the shell's scheme serves it.
struct Asset {
    std::vector<unsigned char> bytes;
    std::string mime_type;
};

// Resolves a request path of the shell's scheme (query and fragment already
// removed) to the file to serve; nullopt answers 404.
using AssetResolver = std::function<std::optional<Asset>(std::string_view path)>;

}
