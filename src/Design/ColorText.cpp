/*
 * Turns colour texts into colours and back, and blends two colours. Reading trims white space,
 * drops one leading #, insists on six remaining characters and passes them to a base-16 parser,
 * whose number is then split into three channels. Writing scales each float channel to a byte. Bad
 * input gives an empty optional, while the blend falls back to its first argument.
 */
#include "Design/ColorText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vantrel {
namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// An unsigned 32-bit number in base 16 with an optional sign, the way the
// platform's integer parser reads it: "+" is allowed, "-" only for zero.
std::optional<std::uint32_t> parseUInt32Hex(const QString& s) {
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // An empty text, or a sign by itself, holds no digits and is no number.
    if (i == s.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < s.size(); ++i) {
        const int d = hexDigit(s[i]);
        if (d < 0) return std::nullopt;
        value = value * 16 + std::uint64_t(d);
        // Testing after each digit keeps the accumulator small: at most 0xFFFFFFFF goes into the
        // next step, and 16 times that plus 15 fits easily in 64 bits.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    if (negative && value != 0) return std::nullopt;
    return std::uint32_t(value);
}

bool isSpaceOrNewline(QChar c) { return c.isSpace(); }

}  // namespace

std::optional<QColor> colorFromHexString(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && isSpaceOrNewline(text[start])) ++start;
    while (end > start && isSpaceOrNewline(text[end - 1])) --end;
    QString s = text.mid(start, end - start);
    if (s.startsWith('#')) s.remove(0, 1);
    // Counted after the # is gone, so the short form #FFF and eight-digit texts with alpha are
    // refused.
    if (s.size() != 6) return std::nullopt;
    const auto value = parseUInt32Hex(s);
    if (!value) return std::nullopt;
    // For example, 336699 splits into 0x33, 0x66 and 0x99, that is 51, 102 and 153.
    return QColor::fromRgb((*value >> 16) & 0xFF, (*value >> 8) & 0xFF, *value & 0xFF);
}

std::optional<QString> hexString(const QColor& color) {
    if (!color.isValid()) return std::nullopt;
    const QColor c = color.toRgb();
    auto channel = [](float v) {
        // A channel of 0.5 scales to 127.5, rounds to 128 and is written as 80.
        const double scaled = std::round(double(v) * 255.0);  // halves away from zero
        return int(std::clamp(scaled, 0.0, 255.0));
    };
    return QString::asprintf("#%02X%02X%02X", channel(c.redF()), channel(c.greenF()), channel(c.blueF()));
}

QColor mixed(const QColor& a, const QColor& b, double amount) {
    if (!a.isValid() || !b.isValid()) return a;
    const QColor ca = a.toRgb(), cb = b.toRgb();
    // std::clamp lets NaN through, so it is caught first and counts as no blending.
    const double t = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0);
    auto lerp = [t](float x, float y) { return double(x) + (double(y) - double(x)) * t; };
    return QColor::fromRgbF(float(lerp(ca.redF(), cb.redF())), float(lerp(ca.greenF(), cb.greenF())),
                            float(lerp(ca.blueF(), cb.blueF())), 1.0f);
}

}  // namespace vantrel
