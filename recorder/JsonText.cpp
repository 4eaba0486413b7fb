/*
 * Turns text and doubles into pieces of a JSON line. Text is walked from left to right: ASCII
 * bytes are copied or escaped, and a byte from 0x80 up is first measured as the start of a UTF-8
 * sequence, which is then copied whole or replaced. Numbers take a separate path through a stack
 * buffer. No mutable state is shared between calls.
 */
#include "recorder/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace vantrel {

namespace {

// Length of the valid UTF-8 sequence at `s[i]`, or 0 when it is not one.
size_t utf8Length(std::string_view s, size_t i) {
    const auto b0 = uint8_t(s[i]);
    size_t len;
    uint32_t min;
    uint32_t cp;
    if (b0 < 0x80) return 1;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        min = 0x80;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        min = 0x800;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        min = 0x10000;
        cp = b0 & 0x07;
    } else return 0;
    // A sequence cut off by the end of the text is invalid; this also keeps the loop below from
    // reading past it.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = uint8_t(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms and surrogates: C0 80 decodes to 0, below min 0x80, and ED A0 80
    // decodes to 0xD800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

std::string jsonEscaped(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        const auto c = uint8_t(text[i]);
        if (c >= 0x80) {
            const size_t len = utf8Length(text, i);
            if (len == 0) {
                out += "\xEF\xBF\xBD";
                // Skips only the bad byte, so a quotation mark after a truncated sequence is still
                // seen and escaped.
                ++i;
            } else {
                out.append(text.substr(i, len));
                i += len;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += char(c);
                }
        }
        ++i;
    }
    return out;
}

std::string fixedNumber(double value, int decimals) {
    if (!std::isfinite(value)) value = 0;
    // The largest double has 309 integer digits, so with sign and point up to 89 decimals always
    // fit; a longer result returns "0".
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    std::string s(buf, end);
    // "-0.000" reads oddly in a time; a value that rounds to zero is written as zero.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

}  // namespace vantrel
