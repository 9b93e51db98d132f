/*
 * Resolves request paths to files under one root folder and pairs their bytes with a MIME type
 * taken from the extension.
 */
#include "directory_assets.h"

#include <array>
#include <fstream>
#include <iterator>
#include <utility>

namespace quorvel::platform {

std::string mime_type_for(std::string_view path)
{
    // The array size must equal the number of entries: a spare one would hold an empty extension,
    // which every path ends with.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> types { {
        { ".html", "text/html" },
        { ".txt", "text/plain" },
        { ".js", "text/javascript" },
        { ".mjs", "text/javascript" },
        { ".css", "text/css" },
        { ".json", "application/json" },
        { ".svg", "image/svg+xml" },
        { ".png", "image/png" },
        { ".jpg", "image/jpeg" },
        { ".jpeg", "image/jpeg" },
        { ".ico", "image/vnd.microsoft.icon" },
        { ".woff2", "font/woff2" },
        { ".woff", "font/woff" },
        { ".webp", "image/webp" },
    } };
    for (auto const& [extension, type] : types) {
        if (path.ends_with(extension))
            return std::string(type);
    }
    return "application/octet-stream";
}

static std::optional<Asset> read_file(std::filesystem::path const& file)
{
    // The error_code overload reports failure as false instead of throwing, so a missing file or a
    // directory simply sends the resolver on to its next candidate.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    Asset asset;
    asset.bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    asset.mime_type = mime_type_for(file.string());
    return asset;
}

AssetResolver directory_assets(std::filesystem::path root)
{
    // The root is made canonical once, so that it can be compared with the canonical candidates
    // below.
    root = std::filesystem::weakly_canonical(root);
    return [root](std::string_view request_path) -> std::optional<Asset> {
        std::string path(request_path.substr(0, request_path.find_first_of("?#")));
        // Leading slashes must go, since joining an absolute path would replace the root.
        // "/about/?x=1" becomes "about".
        while (!path.empty() && path.front() == '/')
            path.erase(path.begin());
        if (!path.empty() && path.back() == '/')
            path.pop_back();
        for (auto const& candidate : { path, path + ".html", path + "/index.html", std::string("index.html") }) {
            // Comparison goes by path component, so "/srv/site-old" is not taken to be inside
            // "/srv/site". A refused candidate is skipped, and the later ones are still tried.
            auto file = std::filesystem::weakly_canonical(root / candidate);
            // A ".." or a link out of the folder is refused, not followed.
            auto [root_end, _] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
            if (root_end != root.end())
                continue;
            if (auto asset = read_file(file))
                return asset;
        }
        return std::nullopt;
    };
}

}
