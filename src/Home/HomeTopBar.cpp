/*
 * Builds a row of mark, name, chip and two buttons, with a stretch that pushes the buttons to the
 * right, and paints the background with an ink line along the bottom. The buttons hold no logic of
 * their own: a click calls the matching AppActions hook.
 */
#include "Home/HomeTopBar.h"

#include "Design/Theme.h"
#include "Design/VBtn.h"
#include "Design/VChip.h"
#include "Home/AppActions.h"
#include "Home/BrandMark.h"
#include "Design/ThemedLabel.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace vantrel {

HomeTopBar::HomeTopBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(height);
    repaintOnThemeChange(this);

    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the row off the line paintEvent draws there, leaving 54 of the
    // 55 for content.
    row->setContentsMargins(16, 0, 14, 1);
    row->setSpacing(10);
    row->addWidget(new BrandMark(30), 0, Qt::AlignVCenter);

    QFont nameFont = ThemedLabel::font("Manrope", 17, QFont::Black);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    row->addWidget(new ThemedLabel(QStringLiteral("Vantrel"), nameFont, [](const Tokens& t) { return t.ink; }), 0,
                   Qt::AlignVCenter);

    auto* chip = new VChip(ChipStyle{QStringLiteral("for Linux")});
    followTheme(chip, [chip] {
        // Starts from the chip's current style so its text survives; the fill comes from the theme
        // and has to be read again when that changes.
        ChipStyle s = chip->chipStyle();
        s.fill = Theme::shared().accentSoft();
        s.height = 22;
        chip->setStyle(s);
    });
    chip->setAccessibleName(QStringLiteral("for Linux"));
    row->addWidget(chip, 0, Qt::AlignVCenter);
    row->addStretch(1);

    // The hook is read at the click, not captured here, so the bar may be built before the
    // application fills it.
    open_ = new VBtn({.title = QStringLiteral("Open…"),
                      .systemImage = QStringLiteral("folder"),
                      .variant = VButtonVariant::white,
                      .size = VButtonSize::sm,
                      .help = QStringLiteral("Open a recording folder (Ctrl+O)")},
                     [] { AppActions::openRecordingPanel(); });
    open_->setAccessibleName(QStringLiteral("Open…"));
    settings_ = new VBtn({.systemImage = QStringLiteral("gearshape"),
                          .variant = VButtonVariant::white,
                          .size = VButtonSize::sm,
                          .help = QStringLiteral("Settings (Ctrl+,)")},
                         [] { AppActions::showSettings(); });
    // The button has an icon but no title, so its name for screen readers is given here.
    settings_->setAccessibleName(QStringLiteral("Settings"));
    row->addWidget(open_, 0, Qt::AlignVCenter);
    row->addWidget(settings_, 0, Qt::AlignVCenter);
}

void HomeTopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Tokens t = tokensFor(this);
    p.fillRect(rect(), t.card);
    // height is the class constant, which hides QWidget::height(): the line runs from y = 54 to
    // 55.
    p.fillRect(QRectF(0, height - 1, width(), 1), t.ink);
}

}  // namespace vantrel
