/*
 * Decodes hexadecimal digits and percent escapes and repairs UTF-8, in functions that share no
 * state. percent_decode_bytes() builds on hex_value() and can yield ill-formed text, which
 * valid_utf8() can turn into well-formed UTF-8. Empty input gives an empty string in both.
 */
#include "text_codec.h"

namespace quorvel::platform {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percent_decode_bytes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The -1 of hex_value() must be ruled out before the arithmetic. "%4G" keeps its "%" and
        // the loop goes on at "4", while "%2F" gives 2 * 16 + 15 = 47, a slash.
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string valid_utf8(std::string_view bytes)
{
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    std::size_t i = 0;
    while (i < bytes.size()) {
        unsigned char lead = byte(i);
        if (lead < 0x80) {
            out += char(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        // These bound the second byte only. The narrower ranges shut out overlong forms (after E0
        // and F0), surrogates (after ED) and code points above U+10FFFF (after F4).
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        }
        if (length == 0) {
            out += replacement;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complete = true;
        for (std::size_t k = 1; k < length; ++k, ++j) {
            unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
            if (j >= bytes.size() || byte(j) < lo || byte(j) > hi) {
                complete = false;
                break;
            }
        }
        // E2 82 41 stops with j at 41: one replacement stands for E2 82, and 41 is read again as
        // "A".
        if (!complete) {
            out += replacement;
            i = j;
            continue;
        }
        out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}

}
