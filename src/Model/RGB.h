#pragma once
// A colour packed as 0x00RRGGBB (red in bits 16..23, green 8..15, blue 0..7).
// The edit settings keep colours as text ("#" and six hexadecimal digits);
// `fromHex` turns such a text into a colour, and each user that gets nothing
// back substitutes its own fallback colour.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel {

struct RGB {
    std::uint32_t value{};

    // The text trimmed of white space and line breaks at both ends, one
    // leading "#" removed, then exactly six characters read as a base-16
    // number (digits 0-9, a-f, A-F). As with the number reader the stored
    // texts were made with, a leading "+" counts as one of the six and a
    // leading "-" followed only by zeros reads as 0.
    static std::optional<RGB> fromHex(std::string_view text);

    int red() const { return static_cast<int>((value >> 16) & 0xFF); }
    int green() const { return static_cast<int>((value >> 8) & 0xFF); }
    int blue() const { return static_cast<int>(value & 0xFF); }
    // Channels as sRGB components 0..1 (byte / 255).
    double redComponent() const { return red() / 255.0; }
    double greenComponent() const { return green() / 255.0; }
    double blueComponent() const { return blue() / 255.0; }

    bool operator==(const RGB&) const = default;
};

}  // namespace vantrel
