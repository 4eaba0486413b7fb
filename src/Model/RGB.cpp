/*
 * Turns a colour text into a packed number by trimming it, fixing its length at six characters and
 * then reading them as base-16 digits.
 */
#include "Model/RGB.h"

namespace vantrel {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<RGB> RGB::fromHex(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;

    bool negative = false;
    // The length is already checked, so a sign uses up one of the six places: "+12345" reads as
    // 0x012345.
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint32_t v = 0;
    for (char c : text) {
        int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        // Six digits reach at most 0xFFFFFF, so this cannot overflow; "FF8000" gives red 255,
        // green 128, blue 0.
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    if (negative && v != 0) return std::nullopt;  // an unsigned value cannot be below zero
    return RGB{v};
}

}  // namespace vantrel
