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

// Resolves a request of the shell's scheme to the file to serve; nullopt
// answers 404. It gets the request's address after the scheme origin: the
// path, with the query when there is one ("/kanban/index.txt?_rsc=1").
using AssetResolver = std::function<std::optional<Asset>(std::string_view address)>;

}
