/*
 * Turns a request address into a stored file and its MIME type. The resolver from asset_server
 * reduces the address with request_path, tries up to four names in the lookup and labels the first
 * hit through content_type, which goes by the leading bytes before it looks at the extension.
 * Nothing is remembered between requests.
 */
#include "asset_server.h"

#include "text_codec.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace quorvel::platform {

namespace {

// The size test must come first, as std::equal would read past the end of content shorter than the
// prefix.
bool starts_with_bytes(std::vector<unsigned char> const& content, std::initializer_list<unsigned char> prefix)
{
    return content.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), content.begin());
}

// Skips a UTF-8 byte order mark and white space, then compares without regard to case: in "\n<HTML
// lang" the tag matches at index 1 and the space after it confirms the match.
bool looks_like_html(std::vector<unsigned char> const& content)
{
    std::size_t i = 0;
    if (starts_with_bytes(content, { 0xEF, 0xBB, 0xBF }))
        i = 3;
    while (i < content.size() && std::isspace(content[i]))
        ++i;
    for (std::string_view tag : { "<!doctype html", "<html", "<head", "<body" }) {
        // The subtraction cannot wrap, because i never passes the size.
        if (content.size() - i < tag.size())
            continue;
        bool same = true;
        for (std::size_t k = 0; k < tag.size() && same; ++k)
            same = std::tolower(content[i + k]) == tag[k];
        if (!same)
            continue;
        // The tag name must end there: "<header" is not "<head".
        if (tag.starts_with("<!") || content.size() - i == tag.size())
            return true;
        // In range: shorter content was skipped and an exact fit has returned above.
        auto next = content[i + tag.size()];
        if (next == '>' || std::isspace(next))
            return true;
    }
    return false;
}

// The formats the server recognises from their first bytes.
std::optional<std::string> sniff(std::vector<unsigned char> const& content)
{
    if (starts_with_bytes(content, { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A }))
        return "image/png";
    if (starts_with_bytes(content, { 0x00, 0x00, 0x01, 0x00 }))
        return "image/vnd.microsoft.icon";
    if (starts_with_bytes(content, { 0xFF, 0xD8, 0xFF }))
        return "image/jpeg";
    if (starts_with_bytes(content, { 'G', 'I', 'F', '8', '7', 'a' }) || starts_with_bytes(content, { 'G', 'I', 'F', '8', '9', 'a' }))
        return "image/gif";
    // RIFF is a container for several formats, so the name at bytes 8 to 11 decides; the size test
    // covers those reads.
    if (content.size() >= 12 && starts_with_bytes(content, { 'R', 'I', 'F', 'F' }) && content[8] == 'W' && content[9] == 'E'
        && content[10] == 'B' && content[11] == 'P')
        return "image/webp";
    if (starts_with_bytes(content, { 'w', 'O', 'F', 'F' }) || starts_with_bytes(content, { 'w', 'O', 'F', '2' })
        || starts_with_bytes(content, { 'O', 'T', 'T', 'O' }) || starts_with_bytes(content, { 0x00, 0x01, 0x00, 0x00 }))
        return "application/font-woff";
    if (looks_like_html(content))
        return "text/html";
    return std::nullopt;
}

}

std::string percent_decode(std::string_view text)
{
    return valid_utf8(percent_decode_bytes(text));
}

// The query is cut before decoding, so an escaped question mark stays in the name: "/a%3Fb/?x=1"
// becomes "/a%3Fb" and then "a?b".
std::string request_path(std::string_view address)
{
    address = address.substr(0, address.find_first_of("?#"));
    if (address.ends_with('/'))
        address.remove_suffix(1);
    auto path = percent_decode(address);
    if (path.starts_with('/'))
        path.erase(0, 1);
    return path;
}

std::string content_type(std::string_view requested, std::vector<unsigned char> const& content)
{
    if (!requested.ends_with(".svg")) {
        if (auto sniffed = sniff(content))
            return *sniffed;
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> by_extension { {
        { "css", "text/css" },
        { "less", "text/css" },
        { "sass", "text/css" },
        { "styl", "text/css" },
        { "csv", "text/csv" },
        { "html", "text/html" },
        { "ico", "image/vnd.microsoft.icon" },
        { "js", "text/javascript" },
        { "mjs", "text/javascript" },
        { "json", "application/json" },
        { "jsonld", "application/ld+json" },
        { "mp4", "video/mp4" },
        { "rtf", "application/rtf" },
        { "svg", "image/svg+xml" },
        { "txt", "text/plain" },
        { "bin", "application/octet-stream" },
    } };
    // Takes what follows the last dot of the whole path, case included. "v1.2/page" gives
    // "2/page", which is not in the table and ends as text/html.
    auto dot = requested.rfind('.');
    auto extension = dot == std::string_view::npos ? std::string_view() : requested.substr(dot + 1);
    for (auto const& [known, type] : by_extension) {
        if (known == extension)
            return std::string(type);
    }
    return "text/html";
}

AssetResolver asset_server(AssetLookup lookup)
{
    return [lookup = std::move(lookup)](std::string_view address) -> std::optional<Asset> {
        auto path = request_path(address);
        auto requested = path.empty() ? std::string("index.html") : path;
        // The last candidate makes an unknown address show the start page, so nullopt is left for
        // when "index.html" cannot be had either.
        for (auto const& candidate : { requested, requested + ".html", requested + "/index.html", std::string("index.html") }) {
            if (auto content = lookup(candidate)) {
                // Goes by the requested path, not by the candidate that was found, and must run
                // before the content is moved into the asset.
                auto type = content_type(requested, *content);
                return Asset { .bytes = std::move(*content), .mime_type = std::move(type) };
            }
        }
        return std::nullopt;
    };
}

}
