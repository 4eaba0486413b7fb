/*
 * Builds a selectable tile for one display by handing VOption a label widget that paints the
 * symbol, name, size and check mark. The label keeps its own copy of the display and asks
 * tileLabelState for colours and selection at each repaint, so it stores no selected state.
 */
#include "Home/DisplayOption.h"

#include "Design/DesignFonts.h"
#include "Home/TileLabel.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

namespace {

QFont nameFont() { return DesignFonts::manrope(13, QFont::Bold); }
QFont sizeFont() { return DesignFonts::geistMono(11, QFont::Normal); }

class DisplayLabel : public QWidget {
public:
    explicit DisplayLabel(DisplayInfo display) : display_(std::move(display)) {
        // Lets clicks fall through to the tile, which is the one given the action.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override {
        const double h = QFontMetricsF(nameFont()).height() + 1 + QFontMetricsF(sizeFont()).height() + 18;
        return {240, int(std::ceil(h))};
    }
    QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto [t, selected, fg] = tileLabelState(this);
        const QRectF area = QRectF(rect()).adjusted(12, 9, -12, -9);
        SymbolIcons::paint(p, QRectF(area.left(), area.center().y() - 8, 22, 16), QStringLiteral("display"), fg);
        double right = area.right();
        if (selected) {
            SymbolIcons::paint(p, QRectF(right - 12, area.center().y() - 6, 12, 12), QStringLiteral("checkmark"), fg);
            // Takes the check mark's 12 and a gap of 10 from the text, so a long name elides
            // before the mark. In a label 240 wide, right drops from 228 to 206; with x at 44 the
            // text gets 162.
            right -= 22;
        }
        const double x = area.left() + 22 + 10;
        const QFontMetricsF nfm(nameFont()), sfm(sizeFont());
        const double top = area.center().y() - (nfm.height() + 1 + sfm.height()) / 2;
        p.setFont(nameFont());
        p.setPen(fg);
        p.drawText(QRectF(x, top, right - x, nfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   nfm.elidedText(QString::fromStdString(display_.label), Qt::ElideRight, right - x));
        p.setFont(sizeFont());
        p.setPen(withOpacity(selected ? t.onAccent : t.muted, 0.85));
        p.drawText(QRectF(x, top + nfm.height() + 1, right - x, sfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   DisplayOption::sizeText(display_));
    }

private:
    DisplayInfo display_;
};

}  // namespace

// The base class is built before display_, so the label copies the parameter before it is moved
// from. The body has to read display_ for the same reason.
DisplayOption::DisplayOption(DisplayInfo display, bool selected, std::function<void()> action, QWidget* parent)
    : VOption(selected, 6, std::move(action), new DisplayLabel(display), parent), display_(std::move(display)) {
    setAccessibleName(QString::fromStdString(display_.label) + QStringLiteral(", ") + sizeText(display_));
}

QString DisplayOption::sizeText(const DisplayInfo& d) {
    // Cut, not rounded: a width of 1706.67 reads 1706.
    return QString::number(static_cast<long long>(std::trunc(d.width))) + QStringLiteral(" × ") +
           QString::number(static_cast<long long>(std::trunc(d.height)));
}

}  // namespace vantrel
