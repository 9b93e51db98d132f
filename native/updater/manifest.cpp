/*
 * Decides which release an update manifest offers and whether that offer may be taken.
 * parse_manifest turns the JSON into a Release for one platform, and check_signed_release later
 * holds that Release against the signed comment and the running version. It reads the comment's
 * words but does no cryptography, so the comment must come from a signature that verify has
 * accepted. check_address stands apart from both and judges an address by its text alone, without
 * resolving any name. Every refusal is returned as a text that can be shown.
 */
#include "manifest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace quorvel::updater {

namespace {

    // Keeps two outcomes apart: an absent key or a JSON null is an empty optional, while a value
    // of another type is an error. So "notes": null passes and "notes": 3 rejects the whole
    // manifest.
    std::expected<std::optional<std::string>, std::string> optional_text(nlohmann::json const& object, char const* key)
    {
        auto it = object.find(key);
        if (it == object.end() || it->is_null())
            return std::optional<std::string>();
        if (!it->is_string())
            return std::unexpected("The update manifest's \"" + std::string(key) + "\" is not a text");
        return std::optional<std::string>(it->get<std::string>());
    }

    std::string lower(std::string_view text)
    {
        std::string out(text);
        // The parameter is an unsigned char because tolower is undefined for negative values,
        // which a plain char can hold.
        std::ranges::transform(out, out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return out;
    }

}

// Fixed when the program is built. The text has to equal both the key under "platforms" and the
// last word of the signed comment, so changing a spelling here cuts this build off from releases
// published under the old one.
std::string_view current_platform()
{
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#elif defined(__i386__)
    return "linux-i686";
#elif defined(__arm__)
    return "linux-armv7";
#else
    return "linux-unknown";
#endif
}

std::expected<Release, std::string> parse_manifest(std::string_view json, std::string_view platform)
{
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // test catches along with arrays and bare values.
    auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::unexpected(std::string("The update manifest is not a JSON object"));

    Release release;
    auto version = optional_text(document, "version");
    if (!version)
        return std::unexpected(version.error());
    if (!*version)
        return std::unexpected(std::string("The update manifest has no version"));
    // A leading "v" is how release tags are often written.
    std::string_view text = **version;
    // Drops one "v" only: "v0.2.0" is read and kept in version_text as "0.2.0", while the error
    // below quotes the text as it was written.
    if (text.starts_with('v'))
        text.remove_prefix(1);
    auto parsed = config::SemanticVersion::parse(text);
    if (!parsed)
        return std::unexpected("The update manifest's version \"" + **version + "\" is not a semantic version");
    release.version = std::move(*parsed);
    release.version_text = std::string(text);

    auto notes = optional_text(document, "notes");
    if (!notes)
        return std::unexpected(notes.error());
    release.notes = std::move(*notes);
    auto date = optional_text(document, "pub_date");
    if (!date)
        return std::unexpected(date.error());
    release.date = std::move(*date);

    auto platforms = document.find("platforms");
    if (platforms == document.end() || !platforms->is_object())
        return std::unexpected(std::string("The update manifest has no platforms"));
    auto entry = platforms->find(std::string(platform));
    if (entry == platforms->end() || !entry->is_object())
        return std::unexpected("The update manifest has no package for " + std::string(platform));
    // The address is only required to be present here; fetch puts it through check_address before
    // connecting.
    auto url = optional_text(*entry, "url");
    auto signature = optional_text(*entry, "signature");
    if (!url || !signature)
        return std::unexpected(!url ? url.error() : signature.error());
    if (!*url || url->value().empty())
        return std::unexpected("The update manifest's package for " + std::string(platform) + " has no address");
    if (!*signature || signature->value().empty())
        return std::unexpected("The update manifest's package for " + std::string(platform) + " has no signature");
    release.url = std::move(**url);
    release.signature = std::move(**signature);
    return release;
}

std::expected<SignedRelease, std::string> parse_trusted_comment(std::string_view comment)
{
    auto refused = [&] {
        return std::unexpected("The update's signed comment \"" + std::string(comment)
            + "\" does not name a release in the form \"quorvel <version> <platform>\"");
    };
    // Three words, one space apart, nothing around them.
    auto first = comment.find(' ');
    if (first == std::string_view::npos)
        return refused();
    auto second = comment.find(' ', first + 1);
    // Exactly two spaces may occur. In "quorvel 0.2.0 linux-x86_64" they are at 7 and 13, so the
    // version is the 5 characters from 8; a doubled or trailing space makes a third and is
    // refused.
    if (second == std::string_view::npos || comment.find(' ', second + 1) != std::string_view::npos)
        return refused();
    auto product = comment.substr(0, first);
    auto version = comment.substr(first + 1, second - first - 1);
    auto platform = comment.substr(second + 1);
    // The empty platform needs its own test, because all_of is true for an empty range.
    if (product != "quorvel" || platform.empty()
        || !std::ranges::all_of(platform, [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; }))
        return refused();
    // Written as the version is printed: no second spelling of one release.
    auto parsed = config::SemanticVersion::parse(version);
    if (!parsed || parsed->to_string() != version)
        return refused();
    return SignedRelease { .version = std::move(*parsed), .platform = std::string(platform) };
}

std::expected<void, std::string> check_signed_release(std::string_view comment, Release const& offered, std::string_view platform,
    config::SemanticVersion const& current)
{
    auto signed_release = parse_trusted_comment(comment);
    if (!signed_release)
        return std::unexpected(signed_release.error());
    auto version = signed_release->version.to_string();
    // Compares the printed forms, so the two must agree in text and not merely rank as equal. A
    // "v" in the manifest was already dropped and makes no difference.
    if (version != offered.version.to_string())
        return std::unexpected("The update package is signed as version " + version + ", not as the offered " + offered.version.to_string());
    if (signed_release->platform != platform)
        return std::unexpected("The update package is signed for " + signed_release->platform + ", not for " + std::string(platform));
    // Strictly newer: with 0.2.0 running, a package signed as 0.2.0 is refused just as 0.1.9 is.
    if (!(signed_release->version > current))
        return std::unexpected("The update package is signed as version " + version + ", which is not newer than the running " + current.to_string());
    return {};
}

bool is_loopback_host(std::string_view host)
{
    // Expects the host alone, without a port and with the brackets of an IPv6 address kept, as
    // check_address cuts it. Other spellings of the IPv6 loopback do not count.
    auto name = lower(host);
    if (name == "localhost" || name == "[::1]")
        return true;
    // 127.0.0.0/8 written as four decimal numbers.
    if (!name.starts_with("127."))
        return false;
    int parts = 0;
    for (std::size_t start = 0; start <= name.size();) {
        auto end = name.find('.', start);
        auto part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The length and digit tests come before stoi, which would throw on letters or on a number
        // too large for an int.
        if (part.empty() || part.size() > 3 || !std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; }) || std::stoi(part) > 255)
            return false;
        ++parts;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts == 4;
}

std::expected<void, std::string> check_address(std::string_view url)
{
    auto refused = [&](std::string_view why) {
        return std::unexpected("The update address \"" + std::string(url) + "\" is refused: " + std::string(why));
    };
    // Nothing that two parsers of addresses could read differently.
    if (url.size() > 2048 || std::ranges::any_of(url, [](unsigned char c) { return c <= 0x20 || c >= 0x7f || c == '\\'; }))
        return refused("it holds spaces, control characters or backslashes");
    auto separator = url.find("://");
    if (separator == std::string_view::npos)
        return refused("it is not an address");
    auto scheme = lower(url.substr(0, separator));
    auto rest = url.substr(separator + 3);
    auto authority = rest.substr(0, rest.find_first_of("/?#"));
    // Only the authority is searched, so an @ in the path or query is allowed.
    if (authority.find('@') != std::string_view::npos)
        return refused("it holds a user name");
    std::string_view host = authority;
    // The colons inside brackets belong to the address, so the port is looked for after the
    // closing one: "[::1]:8080" gives the host "[::1]".
    if (host.starts_with('[')) {
        auto close = host.find(']');
        if (close == std::string_view::npos)
            return refused("its host is not an address");
        auto after = host.substr(close + 1);
        if (!after.empty() && !after.starts_with(':'))
            return refused("its host is not an address");
        host = host.substr(0, close + 1);
    } else if (auto colon = host.find(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    // The host is the front of the authority, so its size is where the port begins.
    // "localhost:8080" leaves ":8080", and then "8080" once the colon is removed; a colon with
    // nothing behind it is refused.
    auto port = authority.substr(host.size());
    if (!port.empty()) {
        port.remove_prefix(1);
        if (port.empty() || port.size() > 5 || !std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; }))
            return refused("its port is not a number");
    }
    if (host.empty())
        return refused("it has no host");
    if (scheme == "https")
        return {};
    // The one case where plain http passes; any other scheme falls through to the refusal.
    if (scheme == "http" && is_loopback_host(host))
        return {};
    return refused("updates are fetched over https only");
}

}
