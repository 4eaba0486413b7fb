#pragma once
// The overlay templates: one function per `OverlayKind`, each a pure function
// of its `DrawContext` that measures, fixes the geometry for the moment and
// returns the layout with its draw callback; plus the small helpers they share.
#include "Overlays/DrawContext.h"

#include <optional>
#include <string>

namespace vantrel::Templates {

// The template of the item's kind.
std::optional<OverlayLayout> layout(const DrawContext& ctx);

OverlayLayout checklist(const DrawContext& ctx);
OverlayLayout lowerThird(const DrawContext& ctx);
OverlayLayout titleCard(const DrawContext& ctx);
OverlayLayout keywordPop(const DrawContext& ctx);
OverlayLayout counter(const DrawContext& ctx);
OverlayLayout steps(const DrawContext& ctx);
OverlayLayout callout(const DrawContext& ctx);
OverlayLayout spotlight(const DrawContext& ctx);
OverlayLayout quote(const DrawContext& ctx);
OverlayLayout typewriter(const DrawContext& ctx);
OverlayLayout emojiBurst(const DrawContext& ctx);
OverlayLayout endCard(const DrawContext& ctx);
OverlayLayout compare(const DrawContext& ctx);
OverlayLayout chapterBar(const DrawContext& ctx);

// The rectangle grown by 4 units on every side: room for shadows and motion.
QRectF padded(const QRectF& rect, const DrawContext& ctx);
// Where the pointing kinds aim: the item's x, y, fractions of the recording
// (clamped to 0...1), on the unzoomed video through the part of the recording
// it shows. A coordinate that is absent stands at the middle of the video. The
// point lies outside the video when the crop leaves it out.
QPointF target(const DrawContext& ctx);
// `target` kept inside the video: what the texts that go with it are laid out
// from.
QPointF point(const DrawContext& ctx);

// The first number in a text, with what stands before and after it.
struct ParsedNumber {
    std::string prefix;
    double value{};
    std::string suffix;
    int decimals{};
    bool grouped{};
    bool operator==(const ParsedNumber&) const = default;
};
std::optional<ParsedNumber> parseNumber(const std::string& text);

// The counter's text for v: prefix, v in the user's number style (grouped
// when the parsed number was, with its number of decimals), suffix; the value
// unchanged when it holds no number.
std::string formatCount(const std::optional<ParsedNumber>& parsed, const std::string& value, double v);

// The steps template's numbers: current step, total and the number of dots
// (capped, so "1/999999999" cannot make a panel of a billion dots).
struct StepNumbers {
    long long current{1};
    long long total{1};
    int dots{1};
};
inline constexpr int kMaxStepDots = 40;
StepNumbers stepNumbers(const std::string& value);

}  // namespace vantrel::Templates
