#pragma once

#include "assets.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {

// Finds one stored file by its path ("/index.html"); nullopt when there is
// none or it cannot be read. The caller owns the returned bytes.
using AssetLookup = std::function<std::optional<std::vector<unsigned char>>(std::string_view path)>;

// The asset server's rules over a lookup: query and fragment play no part,
// one trailing "/" is dropped, the rest is percent-decoded; then the path, the
// path + ".html", the path + "/index.html" and at last "index.html" are tried
// in that order. The content type comes from the content's first bytes when
// they name a known format, else from the requested path's extension.
AssetResolver asset_server(AssetLookup);

// The request path as the rules above see it: "" for the root.
std::string request_path(std::string_view address);

// Percent-decodes; bytes that are not valid UTF-8 become U+FFFD.
std::string percent_decode(std::string_view);

// The content type of a served file: `requested` is the decoded request path.
std::string content_type(std::string_view requested, std::vector<unsigned char> const& content);

}
