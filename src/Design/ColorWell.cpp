/*
 * Paints a swatch for a colour text and turns a click into a request to the shared colour panel.
 * The text is parsed afresh for painting, for the accessible description and for the panel's
 * starting colour. A pick comes back through the callback given to the panel, is written as text
 * and goes to the owner; the swatch changes only once setColorText is called with a new text.
 */
#include "Design/ColorWell.h"

#include "Design/ColorPanelBridge.h"
#include "Design/ColorText.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/Tokens.h"
#include "Model/RGB.h"

#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

namespace {
constexpr unsigned kFallback = 0xF1F5F9;
}  // namespace

ColorWell::ColorWell(const QString& hex, double width, double height, OnChange onChange, QWidget* parent)
    : QAbstractButton(parent), size_(width, height), onChange_(std::move(onChange)) {
    KeyboardFocus::attach(this, [this] { return continuousRoundedRect(wellRect(), 6); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Pick any color"));
    setColorText(hex);
    repaintOnThemeChange(this);
    connect(this, &QAbstractButton::clicked, this, [this] { openPanel(); });
}

QColor ColorWell::shownColor(const QString& hex) {
    const auto rgb = RGB::fromHex(hex.toStdString());
    return rgbColor(rgb ? rgb->value : kFallback);
}

std::optional<QString> ColorWell::reportedText(const QColor& color) {
    const auto rgb = rgbFromColor(color);
    if (!rgb) return std::nullopt;
    // The zero padding matters: pure blue, 0x0000FF, must give "#0000ff" and not "#ff".
    return QString::asprintf("#%06x", unsigned(*rgb));
}

void ColorWell::setColorText(const QString& hex) {
    // QString compares null and empty as equal, so the null test lets the constructor's first call
    // through even for an empty text. Without it such a well would never get its description.
    if (hex == text_ && !text_.isNull()) return;
    text_ = hex;
    // The colour itself, for screen readers, after the owner's name.
    setAccessibleDescription(shownColor(hex).name(QColor::HexRgb));
    Accessible::nameChanged(this);
    update();
}

QSize ColorWell::sizeHint() const { return QSize(int(std::ceil(size_.width())), int(std::ceil(size_.height()))); }

QString ColorWell::accessibleText() const { return QStringLiteral("Color ") + shownColor(text_).name(QColor::HexRgb); }

void ColorWell::openPanel() {
    // The panel reports to this well only while it exists: a pick after the
    // well has gone (its panel closed, another tool opened) changes nothing.
    ColorPanelBridge::shared().open(shownColor(text_), this, [this](const QColor& c) {
        const auto text = reportedText(c);
        // onChange_ is read at the moment of the pick, so a callback set while the panel is open
        // takes effect at once.
        if (text && onChange_) onChange_(*text);
    });
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF r = wellRect();
    p.setPen(Qt::NoPen);
    p.setBrush(t.card);
    p.drawPath(continuousRoundedRect(r, 6));
    p.setBrush(shownColor(text_));
    // The inset of 3 leaves a ring of the card colour around the swatch: in a well 28 wide the
    // colour spans 22. The border comes last, so no fill covers it.
    p.drawPath(continuousRoundedRect(r.adjusted(3, 3, -3, -3), 4));
    paintInkBorder(p, t, r, 6);
}

}  // namespace vantrel
