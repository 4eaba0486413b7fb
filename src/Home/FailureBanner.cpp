/*
 * Lays out a warning symbol and wrapping text above a row of two buttons, and paints the panel
 * behind them. The buttons only call what the owner has set, so hiding the banner on "Dismiss" is
 * the callback's job. A show event inside a scroll area queues a scroll to the banner.
 */
#include "Home/FailureBanner.h"

#include "Design/DesignFonts.h"
#include "Design/Paragraph.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/VBtn.h"
#include "Design/SymbolGlyph.h"
#include "Design/ThemedLabel.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

FailureBanner::FailureBanner(QWidget* parent) : QWidget(parent) {
    repaintOnThemeChange(this);
    const auto ink = [](const Tokens& t) { return t.ink; };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(
        new SymbolGlyph(QStringLiteral("exclamationmark.triangle.fill"), 13, ink, SymbolGlyph::lineFrame(13)), 0,
        Qt::AlignTop);
    // As many lines as the message needs.
    text_ = new Paragraph({}, DesignFonts::manrope(12, QFont::Medium), ink);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(text_, 1);
    // The symbol and text were made without a parent; joining the banner's own layout makes them
    // its children, which it then deletes.
    column->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    settingsBtn_ = new VBtn(
        {.title = QStringLiteral("Open system settings"), .variant = VButtonVariant::white, .size = VButtonSize::xs},
        [this] {
            // Looked up at the click, so a callback set after construction counts and an unset one
            // does nothing.
            if (openSettings_) openSettings_();
        });
    dismissBtn_ = new VBtn(
        {.title = QStringLiteral("Dismiss"), .variant = VButtonVariant::ghost, .size = VButtonSize::xs}, [this] {
            if (dismiss_) dismiss_();
        });
    buttons->addWidget(settingsBtn_);
    buttons->addWidget(dismissBtn_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // A child hidden explicitly stays hidden when the banner is shown, so the button appears only
    // after setShowSettings(true).
    settingsBtn_->hide();
}

void FailureBanner::setText(const QString& text) {
    text_->setText(text);
    setAccessibleName(text);
}

QString FailureBanner::text() const { return text_->text(); }

void FailureBanner::setShowSettings(bool show) { settingsBtn_->setVisible(show); }

void FailureBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    p.setPen(Qt::NoPen);
    p.setBrush(t.roseSoft);
    p.drawPath(continuousRoundedRect(rect(), 6));
    paintInkBorder(p, t, rect(), 6, std::nullopt, 1);
}

void FailureBanner::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    QScrollArea* area = nullptr;
    // Climbs to the nearest enclosing scroll area; past the top-level widget w is null, and
    // without an area there is nothing to scroll.
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget()) area = qobject_cast<QScrollArea*>(w);
    if (!area) return;
    // Once the column has made room for the banner, which its layout does on
    // the next turn of the event loop.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<FailureBanner>(this), area = QPointer<QScrollArea>(area)] {
            // By the time the queued call runs, either widget may be gone or the banner hidden
            // again.
            if (!self || !area || self->isHidden()) return;
            // Applies any pending layout now, so the scroll below aims at the banner's new place.
            // It keeps a margin of 56 vertically and none sideways.
            if (QWidget* column = area->widget(); column && column->layout()) column->layout()->activate();
            area->ensureWidgetVisible(self, 0, 56);
        },
        Qt::QueuedConnection);
}

}  // namespace vantrel
