/*
 * Builds a style sheet for one scroll bar from its orientation, thickness and handle colour. The
 * themed variant computes the colour from another widget's tokens and sets the whole sheet again
 * on each theme change.
 */
#include "Design/SlimScrollBar.h"

#include "Design/Theme.h"
#include "Design/Tokens.h"

#include <QtWidgets/QScrollBar>

namespace vantrel::SlimScrollBar {

void apply(QScrollBar* bar, const QColor& handle, int thickness) {
    const bool across = bar->orientation() == Qt::Horizontal;
    const QString kind = across ? QStringLiteral("horizontal") : QStringLiteral("vertical");
    const QString extent = across ? QStringLiteral("height") : QStringLiteral("width");
    const QString length = across ? QStringLiteral("min-width") : QStringLiteral("min-height");
    const QString gap = across ? QStringLiteral("2px 0 0 0") : QStringLiteral("0 0 0 2px");
    // Half of what the 2px margin leaves: a thickness of 8 gives (8 - 2) / 2 = 3, which rounds the
    // ends of a 6-wide handle fully.
    const int radius = (thickness - 2) / 2;
    bar->setStyleSheet(
        QStringLiteral("QScrollBar:%1 { %2: %3px; background: transparent; margin: %4; }"
                       "QScrollBar::handle:%1 { background: %5; border-radius: %6px; %7: 24px; }"
                       "QScrollBar::add-line:%1, QScrollBar::sub-line:%1 { %2: 0; width: 0; height: 0; }"
                       "QScrollBar::add-page:%1, QScrollBar::sub-page:%1 { background: none; }")
            .arg(kind, extent, QString::number(thickness), gap, handle.name(QColor::HexArgb), QString::number(radius),
                 length));
}

void followInk(QScrollBar* bar, const QWidget* lookOf) {
    const auto style = [bar, lookOf] { apply(bar, withOpacity(tokensFor(lookOf).ink, 0.25)); };
    style();
    // With the bar as context the connection ends when the bar is destroyed. `lookOf` is held as a
    // plain pointer, so it must live as long as the bar.
    QObject::connect(&Theme::shared(), &Theme::changed, bar, style);
}

}  // namespace vantrel::SlimScrollBar
