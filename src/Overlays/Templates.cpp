/*
 * Dispatches an overlay to the template of its kind and turns the item's raw fields into values to
 * draw with. Positions given as fractions of the recording become canvas points, and value strings
 * become numbers. A counter text is split by `parseNumber` into prefix, number and suffix, which
 * `formatCount` joins again around another number.
 */
#include "Overlays/Templates.h"

#include "Platform/Base/NumberFormat.h"

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vantrel::Templates {

std::optional<OverlayLayout> layout(const DrawContext& ctx) {
    switch (ctx.item.kind) {
        case OverlayKind::checklist: return checklist(ctx);
        case OverlayKind::lowerThird: return lowerThird(ctx);
        case OverlayKind::titleCard: return titleCard(ctx);
        case OverlayKind::keywordPop: return keywordPop(ctx);
        case OverlayKind::counter: return counter(ctx);
        case OverlayKind::steps: return steps(ctx);
        case OverlayKind::callout: return callout(ctx);
        case OverlayKind::spotlight: return spotlight(ctx);
        case OverlayKind::quote: return quote(ctx);
        case OverlayKind::typewriter: return typewriter(ctx);
        case OverlayKind::emojiBurst: return emojiBurst(ctx);
        case OverlayKind::endCard: return endCard(ctx);
        case OverlayKind::compare: return compare(ctx);
        case OverlayKind::chapterBar: return chapterBar(ctx);
    }
    // Reached only when the kind holds none of the values above; the renderer then draws nothing.
    return std::nullopt;
}

QRectF padded(const QRectF& rect, const DrawContext& ctx) {
    const double g = 4 * ctx.unit();
    return rect.adjusted(-g, -g, g, g);
}

// Each axis falls back on its own to the middle of the video when its fraction is missing or NaN.
// The result may lie outside the video when the recording is cropped; `point` is the variant kept
// inside.
QPointF target(const DrawContext& ctx) {
    auto frac = [](const std::optional<double>& v) -> std::optional<double> {
        if (!v || std::isnan(*v)) return std::nullopt;
        return std::clamp(*v, 0.0, 1.0);
    };
    const auto x = frac(ctx.item.x), y = frac(ctx.item.y);
    // The 0 for a missing axis only completes the point to be mapped; that axis of the result is
    // dropped below.
    const QPointF at = ctx.videoPoint(QPointF(x.value_or(0), y.value_or(0)));
    const QPointF middle = ctx.video.center();
    return {x ? at.x() : middle.x(), y ? at.y() : middle.y()};
}

QPointF point(const DrawContext& ctx) {
    const QPointF t = target(ctx);
    const QRectF& v = ctx.video;
    // With a video from x 100 to 500, a target at 620 gives 500. Unlike std::clamp, this order
    // stays defined for a rectangle with negative width, where the left edge wins.
    return {std::max(v.left(), std::min(t.x(), v.right())), std::max(v.top(), std::min(t.y(), v.bottom()))};
}

// Takes the first run of numeric characters, commas and dots that starts with a numeric one.
// "$1,234.50 USD" gives prefix "$", value 1234.5, two decimals, grouped, and suffix " USD". A
// minus sign before the digits stays in the prefix, so "-5" has the value 5.
std::optional<ParsedNumber> parseNumber(const std::string& utf8) {
    const QString text = QString::fromStdString(utf8);
    // Characters are user-perceived characters; a character is numeric when
    // its first code point is.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    auto isNumeric = [&](qsizetype from) {
        const char32_t c = QStringView(text).mid(from).toUcs4().value(0);
        return QChar::isNumber(c);
    };
    qsizetype start = -1;
    qsizetype pos = 0;
    while (pos < text.size()) {
        finder.setPosition(pos);
        qsizetype next = finder.toNextBoundary();
        if (next < 0) next = text.size();
        if (isNumeric(pos)) {
            start = pos;
            break;
        }
        pos = next;
    }
    if (start < 0) return std::nullopt;
    qsizetype end = start;
    while (end < text.size()) {
        finder.setPosition(end);
        qsizetype next = finder.toNextBoundary();
        if (next < 0) next = text.size();
        const QStringView ch = QStringView(text).mid(end, next - end);
        if (!(isNumeric(end) || ch == u"," || ch == u".")) break;
        end = next;
    }
    const QString run = text.mid(start, end - start);
    QString plain = run;
    plain.remove(QChar(u','));
    const std::string digits = plain.toStdString();
    double value = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole run must be read as one number: "1.2.3" stops at the second dot and gives nothing,
    // as do numeric characters that are not ASCII digits, such as "½".
    if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    ParsedNumber n;
    n.value = value;
    const auto pieces = plain.split(QChar(u'.'), Qt::SkipEmptyParts);
    // A dot with nothing after it, as in "3.", leaves a single piece and so sets no decimals.
    if (pieces.size() >= 2) n.decimals = static_cast<int>(plain.size() - plain.indexOf(QChar(u'.')) - 1);
    n.grouped = run.contains(QChar(u','));
    n.prefix = text.left(start).toStdString();
    n.suffix = text.mid(end).toStdString();
    return n;
}

// Without a parsed number the original string is returned unchanged, and a `v` that is not finite
// leaves only prefix and suffix. Separators follow the default locale, not the characters of the
// parsed text.
std::string formatCount(const std::optional<ParsedNumber>& parsed, const std::string& value, double v) {
    if (!parsed) return value;
    QLocale locale;
    locale.setNumberOptions(parsed->grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    const int decimals = std::clamp(parsed->decimals, 0, 20);
    const QString number = std::isfinite(v) ? locale.toString(v, 'f', decimals) : QString();
    return parsed->prefix + number.toStdString() + parsed->suffix;
}

StepNumbers stepNumbers(const std::string& value) {
    std::vector<long long> numbers;
    std::size_t from = 0;
    // Pieces that are not whole integers are skipped, not counted as zero, so "x/5" yields 5 as
    // its first number. An empty piece at the very end is still visited, after which `from` passes
    // the size and the loop ends.
    while (from <= value.size() && numbers.size() < 2) {
        std::size_t slash = value.find('/', from);
        if (slash == std::string::npos) slash = value.size();
        std::string_view piece(value.data() + from, slash - from);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
        if (!piece.empty()) {
            std::string_view digits = piece;
            if (digits.front() == '+') digits.remove_prefix(1);
            long long n = 0;
            // std::from_chars takes a leading minus but no plus, so one plus is stripped by hand;
            // without this check "+-3" would then pass as -3.
            const bool doubleSign =
                piece.front() == '+' && !digits.empty() && (digits.front() == '-' || digits.front() == '+');
            const bool signOk = !digits.empty() && !doubleSign && digits != "-";
            if (signOk) {
                const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
                if (ec == std::errc() && ptr == digits.data() + digits.size()) numbers.push_back(n);
            }
        }
        from = slash + 1;
    }
    StepNumbers s;
    s.current = !numbers.empty() && numbers[0] >= 2 ? numbers[0] : 1;
    s.total = numbers.size() >= 2 ? numbers[1] : s.current;
    // The total may be smaller than the current step: "5/3" keeps both and asks for 5 dots. As the
    // current step is at least 1, so is this number, and it is limited before narrowing so that a
    // huge value cannot overflow the int.
    const long long n = std::max(s.current, s.total);
    s.dots = static_cast<int>(std::min<long long>(n, kMaxStepDots));
    return s;
}

}  // namespace vantrel::Templates
