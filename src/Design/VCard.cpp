/*
 * Lays out and paints a titled group of controls in two looks. The heading is not a widget:
 * relayout() reserves its height as the top margin of the outer layout, and paintEvent() draws
 * into that margin, so both take the size from headingHeight(). The border is drawn by a separate
 * child that has to stay on top of the content. lastStudio_ records the look the margins were made
 * for, and events and painting compare it with the current look to decide whether to lay out
 * again.
 */
#include "Design/VCard.h"

#include "Design/DesignFonts.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>
#include <cmath>

namespace vantrel {

namespace {

constexpr double kRadius = 6;
constexpr double kPadding = 14;

// The card's outline drawn over its children, so the heading band and content
// never cover it. Clicks pass through.
class CardOutline : public QWidget {
public:
    // The overlay stays in place in both looks and paints nothing in Studio, so a change of look
    // needs no widget created or destroyed.
    explicit CardOutline(QWidget* parent) : QWidget(parent) {
        Accessible::setDecorative(this);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Tokens t = tokensFor(this);
        if (t.studio) return;
        QPainter p(this);
        paintInkBorder(p, t, QRectF(rect()), kRadius, std::nullopt, 1);
    }
};

}  // namespace

// The outline has to exist before relayout() runs, because relayout() raises it.
VCard::VCard(std::optional<QString> title, std::optional<QColor> band, double spacing, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), band_(band), spacing_(spacing) {
    outer_ = new QVBoxLayout(this);
    outer_->setSpacing(0);
    content_ = new QVBoxLayout;
    content_->setSpacing(int(std::lround(spacing)));
    outer_->addLayout(content_);
    outline_ = new CardOutline(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    repaintOnThemeChange(this);
    relayout();
}

void VCard::addWidget(QWidget* w) { content_->addWidget(w); }

// Letter spacing is absolute: 0.08 of the 11 size in Studio (0.88) and 0.12 of it in the live look
// (1.32).
QFont VCard::headingFont(bool studio) {
    QFont f = studio ? DesignFonts::manrope(11, QFont::DemiBold) : DesignFonts::geistMono(11, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, studio ? 0.88 : 1.32);
    return f;
}

// A title that is present but empty still reserves a heading; only an absent one gives 0. With a
// font height of 15, Studio gives 17 and the live look 33, which is 9 above and 9 below the text.
double VCard::headingHeight() const {
    if (!title_) return 0;
    const bool studio = studioChrome(this);
    const QFontMetricsF fm(headingFont(studio));
    return studio ? std::ceil(fm.height()) + 2 : std::ceil(fm.height()) + 18;
}

void VCard::setTitle(std::optional<QString> title) {
    // Compared before the move below, which empties the argument.
    const bool renamed = title != title_;
    title_ = std::move(title);
    if (renamed && accessibleName().isEmpty()) Accessible::nameChanged(this);
    relayout();
    update();
}

// The band affects colour only, so no new layout is needed. Without a band the strip falls back to
// `accentSoft`.
void VCard::setBand(std::optional<QColor> band) {
    band_ = band;
    update();
}

// With a heading of 33 the live top margin is 33 + 14 = 47. In Studio, a heading of 17 and a
// spacing of 10 give 27, or 0 without a title.
void VCard::relayout() {
    const bool studio = studioChrome(this);
    // Stored before the margins change, so the layout request they cause finds the looks equal in
    // event() and does not lay out again.
    lastStudio_ = studio;
    const int heading = int(headingHeight());
    if (studio) {
        // Heading, then the content, `spacing` apart; no padding, no surface.
        outer_->setContentsMargins(0, title_ ? heading + int(std::lround(spacing_)) : 0, 0, 0);
    } else {
        const int pad = int(kPadding);
        outer_->setContentsMargins(pad, heading + pad, pad, pad);
    }
    outline_->raise();
    updateGeometry();
}

bool VCard::event(QEvent* e) {
    // The look may change above this card (its Studio flag is inherited).
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::ParentChange ||
        e->type() == studioChromeChangeEvent()) {
        if (studioChrome(this) != lastStudio_) relayout();
    }
    // Widgets added later stack above earlier ones, so the outline is raised again. The null check
    // covers the constructor, where the outline's own arrival is reported before outline_ is
    // assigned.
    if (e->type() == QEvent::ChildAdded && outline_) outline_->raise();
    return QWidget::event(e);
}

void VCard::resizeEvent(QResizeEvent*) {
    // The outline belongs to no layout, so it has to be sized by hand.
    outline_->setGeometry(rect());
    outline_->raise();
}

void VCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    if (studioChrome(this) != lastStudio_) relayout();
    const QRectF r(rect());
    if (t.studio) {
        if (!title_) return;
        p.setFont(headingFont(true));
        p.setPen(t.muted);
        p.drawText(QRectF(0, 0, r.width(), headingHeight() - 2), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(title_->toUpper(), Qt::ElideRight, r.width()));
        return;
    }
    paintCardSurface(p, t, r, kRadius);
    if (!title_) return;
    // The heading strip follows the card's rounded top corners.
    const double h = headingHeight();
    // The strip is filled as a plain rectangle, so without this clip its square top corners would
    // stick out of the card.
    p.save();
    p.setClipPath(continuousRoundedRect(r, kRadius));
    p.fillRect(QRectF(0, 0, r.width(), h), band_.value_or(t.accentSoft));
    // The rule is the last pixel of the strip, not an addition to it: with h = 33 it covers 32 to
    // 33.
    p.fillRect(QRectF(0, h - 1, r.width(), 1), t.ink);
    p.restore();
    p.setFont(headingFont(false));
    p.setPen(t.ink);
    const QRectF textRect(kPadding, 9, r.width() - 2 * kPadding, h - 18);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(title_->toUpper(), Qt::ElideRight, textRect.width()));
}

}  // namespace vantrel
