/*
 * Reads a version from text, writes it back and orders two versions by precedence. Parsing cuts
 * the build part off the end first, then the pre-release, and what remains must be exactly three
 * numbers. The comparison of identifiers relies on parsing having refused leading zeros.
 */
#include "semantic_version.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <tuple>

namespace quorvel::config {

namespace {

bool is_number(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

// `text` is the piece to read and `whole` the full version, used only in the messages. "0" passes
// but "01" does not. With the digits checked first, the failure left for from_chars is a value
// above 64 bits.
std::expected<std::uint64_t, std::string> parse_number(std::string_view text, std::string_view whole)
{
    std::uint64_t value = 0;
    if (!is_number(text) || (text.size() > 1 && text.front() == '0'))
        return std::unexpected("\"" + std::string(whole) + "\" is not a semantic version");
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::unexpected("\"" + std::string(whole) + "\" has a number that is too large");
    return value;
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and empty text gives one empty part. The
// callers depend on this to refuse misplaced dots.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    while (true) {
        auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

std::string join(std::vector<std::string> const& parts)
{
    std::string out;
    for (auto const& part : parts) {
        if (!out.empty())
            out += '.';
        out += part;
    }
    return out;
}

std::strong_ordering compare_identifier(std::string const& a, std::string const& b)
{
    bool a_number = is_number(a), b_number = is_number(b);
    // Without leading zeros the longer number is the larger, and equal lengths compare as text. So
    // "9" comes before "17", and numbers too long for 64 bits still compare correctly.
    if (a_number && b_number) {
        if (a.size() != b.size())
            return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    // A number ranks below an identifier with letters or hyphens.
    if (a_number != b_number)
        return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}

std::expected<SemanticVersion, std::string> SemanticVersion::parse(std::string_view text)
{
    auto invalid = [&] { return std::unexpected("\"" + std::string(text) + "\" is not a semantic version"); };
    std::string_view rest = text;
    SemanticVersion version;
    // The build part goes first because it may contain hyphens: in "1.0.0+a-b" the hyphen must not
    // start a pre-release.
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        for (auto part : split(rest.substr(plus + 1), '.')) {
            if (!is_identifier(part))
                return invalid();
            version.build.emplace_back(part);
        }
        rest = rest.substr(0, plus);
    }
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        for (auto part : split(rest.substr(dash + 1), '.')) {
            // Leading zeros are refused only here; a build part such as "001" is accepted.
            if (!is_identifier(part) || (is_number(part) && part.size() > 1 && part.front() == '0'))
                return invalid();
            version.pre_release.emplace_back(part);
        }
        rest = rest.substr(0, dash);
    }
    auto core = split(rest, '.');
    if (core.size() != 3)
        return invalid();
    std::uint64_t* fields[] = { &version.major, &version.minor, &version.patch };
    for (std::size_t i = 0; i < 3; ++i) {
        auto number = parse_number(core[i], text);
        if (!number)
            return std::unexpected(number.error());
        *fields[i] = *number;
    }
    return version;
}

std::string SemanticVersion::to_string() const
{
    auto text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty())
        text += "-" + join(pre_release);
    if (!build.empty())
        text += "+" + join(build);
    return text;
}

std::string SemanticVersion::pre_release_text() const
{
    return join(pre_release);
}

std::strong_ordering operator<=>(SemanticVersion const& a, SemanticVersion const& b)
{
    if (auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); order != 0)
        return order;
    // An empty list gives true, which orders above false, so "1.0.0" ranks above "1.0.0-beta". Two
    // releases compare equal.
    if (a.pre_release.empty() || b.pre_release.empty())
        return a.pre_release.empty() <=> b.pre_release.empty();
    for (std::size_t i = 0; i < std::min(a.pre_release.size(), b.pre_release.size()); ++i) {
        if (auto order = compare_identifier(a.pre_release[i], b.pre_release[i]); order != 0)
            return order;
    }
    // With all shared identifiers equal, the longer list ranks higher: "beta" comes before
    // "beta.1".
    return a.pre_release.size() <=> b.pre_release.size();
}

}
