/*
 * Measures and paints a text either wrapped within maxWidth_ or on one line that is first scaled
 * down and then elided. The size methods and paintEvent() must agree on font, flags and width
 * limit, or layouts would reserve the wrong room. The colour is a function of Tokens evaluated at
 * each paint, so a theme or Studio switch needs no stored colour to be refreshed. followTheme()
 * covers components that do hold fixed colours.
 */
#include "Design/ThemedLabel.h"

#include "Design/DesignFonts.h"
#include "Design/Theme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

namespace {
// Used for both measuring and drawing, so wrapped text breaks the same way in each.
constexpr int textFlags(bool wrap, Qt::Alignment a) { return int(a) | (wrap ? int(Qt::TextWordWrap) : 0); }
}  // namespace

ThemedLabel::ThemedLabel(const QString& text, const QFont& font, Color color, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

QFont ThemedLabel::font(const QString& family, double size, QFont::Weight weight) {
    return DesignFonts::font(family, size, weight);
}

void ThemedLabel::setText(const QString& text) {
    // Returning early spares screen readers a name change that did not happen, and layouts a new
    // pass.
    if (text == text_) return;
    text_ = text;
    Accessible::nameChanged(this);
    updateGeometry();
    update();
}

void ThemedLabel::setColor(Color color) {
    color_ = std::move(color);
    update();
}

void ThemedLabel::setWrapping(bool wrap, int maxWidth) {
    wrap_ = wrap;
    maxWidth_ = maxWidth;
    // sizePolicy() returns a copy, so it has to be set back. Its flag must stay in step with
    // hasHeightForWidth(), which reads wrap_.
    QSizePolicy sp = sizePolicy();
    sp.setHeightForWidth(wrap);
    setSizePolicy(sp);
    updateGeometry();
}

void ThemedLabel::setAlignment(Qt::Alignment a) {
    align_ = a;
    update();
}

void ThemedLabel::setMinimumScale(double scale) {
    minimumScale_ = scale;
    updateGeometry();
}

void ThemedLabel::setShrinkable(bool shrinkable) {
    shrinkable_ = shrinkable;
    updateGeometry();
}

void ThemedLabel::setElideMode(Qt::TextElideMode mode) {
    elide_ = mode;
    update();
}

int ThemedLabel::heightForWidth(int width) const {
    const QFontMetricsF fm(font_);
    if (!wrap_) return int(std::ceil(fm.height()));
    // The same limit as in paintEvent(): with maxWidth_ 300, a width of 500 is measured at 300.
    // The 1e6 height below leaves the line count unbounded.
    const int w = std::min(width, maxWidth_);
    return int(std::ceil(fm.boundingRect(QRectF(0, 0, w, 1e6), textFlags(true, align_), text_).height()));
}

QSize ThemedLabel::sizeHint() const {
    const QFontMetricsF fm(font_);
    // The spare unit keeps rounding from eliding a label at its natural width: an advance of 57.2
    // gives 59.
    const int natural = int(std::ceil(fm.horizontalAdvance(text_))) + 1;
    if (wrap_) {
        const int w = std::min(natural, maxWidth_);
        return {w, heightForWidth(w)};
    }
    return {natural, int(std::ceil(fm.height()))};
}

QSize ThemedLabel::minimumSizeHint() const {
    const QFontMetricsF fm(font_);
    // The order of these checks is the precedence: wrapping wins over shrinkable, and shrinkable
    // over the minimum scale.
    if (wrap_) return {std::min(80, sizeHint().width()), int(std::ceil(fm.height()))};
    if (shrinkable_) return {0, int(std::ceil(fm.height()))};
    // A label that may shrink or elide can be narrower than its text.
    if (minimumScale_ < 1) return {std::min(40, sizeHint().width()), int(std::ceil(fm.height()))};
    return sizeHint();
}

void ThemedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Tokens t = tokensFor(this);
    // An empty colour function falls back to ink.
    p.setPen(color_ ? color_(t) : t.ink);
    QFont f = font_;
    QRectF box = rect();
    if (wrap_) {
        if (box.width() > maxWidth_) {
            // In a box 500 wide with maxWidth_ 300, centred text gets 100 cut from each side;
            // otherwise the left edge stays put.
            const double inset = (box.width() - maxWidth_) / 2;
            if (align_ & Qt::AlignHCenter) box.adjust(inset, 0, -inset, 0);
            else box.setWidth(maxWidth_);
        }
        p.setFont(f);
        p.drawText(box, textFlags(true, align_), text_);
        return;
    }
    double advance = QFontMetricsF(f).horizontalAdvance(text_);
    if (advance > box.width() && minimumScale_ < 1) {
        // A text of 200 in a box of 150 needs 0.75; with a minimum of 0.8 it stops there, and the
        // eliding below cuts the rest. The font must be sized in points, since pointSizeF() is -1
        // for pixel sizes.
        const double scale = std::max(minimumScale_, box.width() / advance);
        f.setPointSizeF(f.pointSizeF() * scale);
        advance = QFontMetricsF(f).horizontalAdvance(text_);
    }
    p.setFont(f);
    const QString shown = QFontMetricsF(f).elidedText(text_, elide_, box.width());
    p.drawText(box, textFlags(false, align_), shown);
}

// Created without a parent, as is fieldHeading(), so the caller must place it in a layout or give
// it a parent.
ThemedLabel* fieldLabel(const QString& text) {
    return new ThemedLabel(text, DesignFonts::manrope(12, QFont::Normal), [](const Tokens& t) { return t.muted; });
}

ThemedLabel* fieldHeading(const QString& text) {
    return new ThemedLabel(text, DesignFonts::manrope(12, QFont::DemiBold), [](const Tokens& t) { return t.ink; });
}

void followTheme(QObject* context, std::function<void()> apply) {
    // Has to run before the connection, which moves the function away. Whatever it captures must
    // live as long as the context.
    apply();
    QObject::connect(&Theme::shared(), &Theme::changed, context, [apply = std::move(apply)] { apply(); });
}

}  // namespace vantrel
