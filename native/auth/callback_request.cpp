/*
 * Pulls the OAuth result out of the raw bytes of a browser's redirect. parse_callback_request
 * repairs the bytes to UTF-8, takes the second word of the first line, hands it with a fixed
 * prefix to http_url_query, and looks up keys in what form_urlencoded_pairs makes of the query.
 * The helpers before them judge the address's host and port, and a refusal there ends in an empty
 * result. Nothing is shared between calls; the splitting helpers return views into their argument,
 * which must outlive them.
 */
#include "callback_request.h"

#include "platform/core/text_codec.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>

namespace quorvel::auth {

using platform::hex_value;

namespace {

// Decodes one code point of valid UTF-8 at `at` and moves past it.
char32_t next_code_point(std::string_view text, std::size_t& at)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) {
        at += 1;
        return lead;
    }
    // The lead byte gives the length, and the mask drops its length bits. For "é", bytes C3 A9,
    // the length is 2, C3 & 1F is 3, and 3 << 6 | 29 is E9. Continuation bytes are not checked, so
    // the text must already be valid UTF-8.
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t c = lead & (0x7F >> length);
    for (int i = 1; i < length && at + i < text.size(); ++i)
        c = (c << 6) | (byte(at + i) & 0x3F);
    at += length;
    return c;
}

// The White_Space property of Unicode.
bool is_unicode_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::vector<std::string_view> split_unicode_whitespace(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    std::size_t word_start = std::string_view::npos;
    while (at < text.size()) {
        std::size_t here = at;
        char32_t c = next_code_point(text, at);
        if (is_unicode_space(c)) {
            if (word_start != std::string_view::npos)
                words.push_back(text.substr(word_start, here - word_start));
            word_start = std::string_view::npos;
        } else if (word_start == std::string_view::npos) {
            word_start = here;
        }
    }
    if (word_start != std::string_view::npos)
        words.push_back(text.substr(word_start));
    return words;
}

std::string percent_decode(std::string_view text)
{
    return platform::percent_decode_bytes(text);
}

// True for empty text as well: valid_authority thereby accepts "localhost:" with an empty port,
// while ends_in_number tests for an empty label itself.
bool is_ascii_digits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// One part of an IPv4 address: decimal, "0x" hexadecimal or leading-zero octal.
std::optional<std::uint64_t> ipv4_number(std::string_view part)
{
    if (part.empty())
        return std::nullopt;
    int radix = 10;
    // A lone "0" stays decimal. "0x" with nothing after it counts as 0, "010" is 8, and "08" is
    // refused because 8 is no octal digit.
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        part.remove_prefix(2);
        radix = 16;
    } else if (part.size() >= 2 && part[0] == '0') {
        part.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char c : part) {
        int digit = hex_value(c);
        if (digit < 0 || digit >= radix)
            return std::nullopt;
        value = value * radix + digit;
        if (value > 0xFFFFFFFFull)
            value = 0x100000000ull; // too large either way; stop growing
    }
    return value;
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// A host whose last label is a number must be a whole IPv4 address.
bool ends_in_number(std::string_view host)
{
    auto labels = split(host, '.');
    if (labels.back().empty()) {
        if (labels.size() == 1)
            return false;
        labels.pop_back();
    }
    auto last = labels.back();
    if (!last.empty() && is_ascii_digits(last))
        return true;
    if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
        for (char c : last.substr(2))
            if (hex_value(c) < 0)
                return false;
        return true;
    }
    return false;
}

bool valid_ipv4(std::string_view host)
{
    auto parts = split(host, '.');
    if (parts.back().empty() && parts.size() > 1)
        parts.pop_back();
    if (parts.size() > 4)
        return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto number = ipv4_number(parts[i]);
        if (!number)
            return false;
        // The last part fills all the bytes the earlier ones leave, while each earlier part is one
        // byte. "127.1" has two parts, so its last may reach 2^24 - 1; a single part may reach
        // 2^32 - 1, which the capped value of ipv4_number still exceeds.
        std::uint64_t limit = i + 1 < parts.size() ? 255 : (1ull << (8 * (5 - parts.size()))) - 1;
        if (*number > limit)
            return false;
    }
    return true;
}

bool is_forbidden_domain_code_point(unsigned char c)
{
    switch (c) {
    case '#': case '/': case ':': case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^':
    case '|': case '%': case ' ':
        return true;
    default:
        return c <= 0x1F || c == 0x7F;
    }
}

// The host of a special address. International names are not mapped: a
// browser's redirect to the loopback address never carries one, and they are
// refused as not parsing.
bool valid_host(std::string_view host)
{
    if (host.empty())
        return false;
    if (host.front() == '[') {
        if (host.size() < 2 || host.back() != ']')
            return false;
        std::string inner(host.substr(1, host.size() - 2));
        unsigned char address[16];
        return inet_pton(AF_INET6, inner.c_str(), address) == 1;
    }
    // Decoding comes first so that an escaped character is judged as what it stands for, and a "%"
    // left over is refused.
    auto domain = percent_decode(host);
    for (unsigned char c : domain)
        if (c >= 0x80 || is_forbidden_domain_code_point(c))
            return false;
    // Without this choice "1.2.3.4.5" would pass as a name; as a number it is refused for its five
    // parts.
    if (ends_in_number(domain))
        return valid_ipv4(domain);
    return true;
}

bool valid_authority(std::string_view authority)
{
    // User info goes first, since it may hold a ":" that would be taken for the start of the port.
    // The last "@" counts: "a@b@localhost" leaves "localhost".
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    // The port starts at the first ":" outside brackets.
    std::size_t colon = std::string_view::npos;
    bool in_brackets = false;
    for (std::size_t i = 0; i < authority.size(); ++i) {
        if (authority[i] == '[')
            in_brackets = true;
        else if (authority[i] == ']')
            in_brackets = false;
        else if (authority[i] == ':' && !in_brackets) {
            colon = i;
            break;
        }
    }
    auto host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
        auto port = authority.substr(colon + 1);
        if (!is_ascii_digits(port))
            return false;
        // Leading zeros do not count, so "00080" is port 80 and "000" becomes 0. Six significant
        // digits are enough: they make at least 100000, already over the limit, and cutting there
        // keeps the value from overflowing.
        auto significant = port.substr(std::min(port.find_first_not_of('0'), port.size()));
        unsigned long value = 0;
        for (char c : significant.substr(0, 6))
            value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 65535)
            return false;
    }
    return valid_host(host);
}

}

std::string decode_utf8_lossy(std::string_view bytes)
{
    return platform::valid_utf8(bytes);
}

std::optional<std::string> http_url_query(std::string_view url)
{
    // Leading and trailing C0 controls and spaces are dropped, tabs and line
    // feeds anywhere are ignored, as a browser reads an address.
    while (!url.empty() && static_cast<unsigned char>(url.front()) <= 0x20)
        url.remove_prefix(1);
    while (!url.empty() && static_cast<unsigned char>(url.back()) <= 0x20)
        url.remove_suffix(1);
    std::string text;
    text.reserve(url.size());
    for (char c : url)
        if (c != '\t' && c != '\n' && c != '\r')
            text += c;

    constexpr std::string_view scheme = "http://";
    if (!std::string_view(text).starts_with(scheme))
        return std::nullopt;
    std::string_view rest = std::string_view(text).substr(scheme.size());
    auto authority_end = rest.find_first_of("/\\?#");
    if (!valid_authority(rest.substr(0, authority_end)))
        return std::nullopt;
    if (authority_end == std::string_view::npos)
        return std::string();
    rest.remove_prefix(authority_end);
    auto query_start = rest.find_first_of("?#");
    // A "#" found first starts the fragment, so in "/a#b?c" the "?" opens no query.
    if (query_start == std::string_view::npos || rest[query_start] == '#')
        return std::string();
    auto query = rest.substr(query_start + 1);
    return std::string(query.substr(0, query.find('#')));
}

std::vector<std::pair<std::string, std::string>> form_urlencoded_pairs(std::string_view query)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (auto sequence : split(query, '&')) {
        if (sequence.empty())
            continue;
        auto equals = sequence.find('=');
        std::string name(sequence.substr(0, equals));
        std::string value(equals == std::string_view::npos ? std::string_view() : sequence.substr(equals + 1));
        // Splitting is already done, so an escaped "&" or "=" stays inside its part. "+" must turn
        // into a space before decoding: "a%2Bb+c" gives "a+b c", where the other order would lose
        // the plus. UTF-8 is repaired last because the escapes can produce invalid bytes.
        for (auto* part : { &name, &value }) {
            for (char& c : *part)
                if (c == '+')
                    c = ' ';
            *part = decode_utf8_lossy(percent_decode(*part));
        }
        pairs.emplace_back(std::move(name), std::move(value));
    }
    return pairs;
}

CallbackRequest parse_callback_request(std::string_view request_bytes)
{
    CallbackRequest found;
    if (request_bytes.empty())
        return found;
    // The repair must come before the split into words, which relies on valid UTF-8, and the text
    // must live as long as the line and words that point into it.
    auto text = decode_utf8_lossy(request_bytes);
    std::string_view line(text);
    line = line.substr(0, line.find('\n'));
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    auto words = split_unicode_whitespace(line);
    if (words.size() < 2)
        return found;
    // The target is joined straight to the host, so it can extend the authority:
    // "/callback?code=a" leaves "localhost", while ":99999/" is refused for its port.
    auto query = http_url_query("http://localhost" + std::string(words[1]));
    if (!query)
        return found;

    auto pairs = form_urlencoded_pairs(*query);
    // The first of equal names wins, and "code=" yields an empty string, not nullopt, so it still
    // counts as a code and keeps the error from being read.
    auto first = [&](std::string_view key) -> std::optional<std::string> {
        for (auto const& [name, value] : pairs)
            if (name == key)
                return value;
        return std::nullopt;
    };
    found.code = first("code");
    if (found.code)
        found.state = first("state");
    else
        found.error = first("error");
    return found;
}

}
