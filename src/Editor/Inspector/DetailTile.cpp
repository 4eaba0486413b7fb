/*
 * Measures and paints a tile whose height follows from how its texts wrap. heightForWidth() and
 * paintContent() both get their lines from wrap() at the width given by textWidth(), so the height
 * reserved matches the lines drawn. Wrapped lines are cached for all tiles together, and each tile
 * also remembers its last measured height. A change to the padding, spacing or gap sums must be
 * made in both measuring and painting.
 */
#include "Editor/Inspector/DetailTile.h"

#include "Platform/Icons/SymbolIcons.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <cmath>

namespace vantrel {

DetailTile::DetailTile(DetailTileStyle style, QString title, QString detail, bool isOn, std::function<void()> action,
                       QWidget* parent)
    : VOptionTile(isOn, 6, std::move(action), parent),
      s_(std::move(style)),
      title_(std::move(title)),
      detail_(std::move(detail)) {
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    if (!detail_.isEmpty()) setAccessibleDescription(detail_);
}

// Empty text gives no lines, which is how a tile without a detail also drops the gap above it.
QStringList DetailTile::wrap(const QString& text, const QFont& font, double width, int maxLines) {
    QStringList lines;
    if (text.isEmpty()) return lines;
    // Panels make their tiles afresh each time they open, with the same texts
    // at the same widths: the shaped lines are kept.
    static QHash<QString, QStringList> known;
    // The key holds everything the result depends on. The separator character keeps neighbouring
    // fields from running together.
    const QString key = text + QChar(0x1F) + font.key() + QChar(0x1F) + QString::number(width, 'g', 10) + QChar(0x1F) +
                        QString::number(maxLines);
    if (const auto it = known.constFind(key); it != known.constEnd()) return *it;
    // Emptied in one go once it is past 2048 entries, so it never holds more than 2049. The cache
    // has no lock, so calls must come from one thread.
    if (known.size() > 2048) known.clear();
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words, or inside a word that is too long for a line by itself.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // A very narrow tile can leave zero or negative room for text, so at least 1 point is
        // used.
        line.setLineWidth(std::max(1.0, width));
        // With maxLines 2, the first line breaks normally; at the second, lines.size() is 1 and
        // the branch is taken.
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            // The last line allowed takes the rest, cut with an ellipsis.
            const QString rest = text.mid(line.textStart()).trimmed();
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    known.insert(key, lines);
    return lines;
}

// The symbol's frame and spacing are taken off even when there is no symbol, as painting indents
// the text by them regardless. With the default style that is 10 + 10 + 16 + 8 = 44 points besides
// the overhang.
double DetailTile::textWidth(double tileWidth) const {
    return tileWidth - overhang().left() - overhang().right() - s_.padding.left() - s_.padding.right() -
           s_.symbolFrame - s_.spacing;
}

int DetailTile::heightForWidth(int width) const {
    // Layouts ask again and again while a panel is laid out; the texts and
    // fonts never change, so the wrapped height is kept for the last width.
    if (width != measuredWidth_) {
        const double w = textWidth(width);
        const QFontMetricsF tm(s_.titleFont), dm(s_.detailFont);
        double h = wrap(title_, s_.titleFont, w, 0).size() * tm.lineSpacing();
        const qsizetype detailLines = wrap(detail_, s_.detailFont, w, s_.detailMaxLines).size();
        if (detailLines > 0) h += s_.lineGap + detailLines * dm.lineSpacing();
        // A tile with little text is still tall enough for its symbol.
        h = std::max(h, s_.symbolSize);
        measuredHeight_ = int(std::ceil(h + s_.padding.top() + s_.padding.bottom()));
        measuredWidth_ = width;
    }
    // The overhang is added here, outside the remembered height.
    return measuredHeight_ + overhang().top() + overhang().bottom();
}

QSize DetailTile::sizeHint() const {
    // Before the first layout the width can be 0, so 240 serves as a starting guess.
    const int w = width() > 0 ? width() : 240;
    return {w, heightForWidth(w)};
}

QSize DetailTile::minimumSizeHint() const { return {80, heightForWidth(width() > 0 ? width() : 240)}; }

void DetailTile::resizeEvent(QResizeEvent* e) {
    VOptionTile::resizeEvent(e);
    // The size hints depend on the current width, so the layout has to ask for them again after a
    // resize.
    updateGeometry();
}

void DetailTile::paintContent(QPainter& p, const QRectF& tile, const Tokens& t, const QColor& fg) {
    const QRectF inner = tile.marginsRemoved(s_.padding);
    // Takes the whole widget's width, not the tile's, because textWidth() removes the overhang
    // itself.
    const double w = textWidth(width());
    const QFontMetricsF tm(s_.titleFont), dm(s_.detailFont);
    const QStringList titleLines = wrap(title_, s_.titleFont, w, 0);
    const QStringList detailLines = wrap(detail_, s_.detailFont, w, s_.detailMaxLines);
    double textH = titleLines.size() * tm.lineSpacing();
    if (!detailLines.isEmpty()) textH += s_.lineGap + detailLines.size() * dm.lineSpacing();

    // Spare height is split evenly above and below. If the texts are taller than the room, they
    // start at the top edge rather than above it.
    const double top = inner.top() + std::max(0.0, (inner.height() - textH) / 2);
    // When top-aligned, the symbol is centred on the first title line: a 16-point line and a
    // 12-point symbol put it 2 points below the text's top, plus the nudge.
    const double symbolY = s_.topAligned ? top + (tm.height() - s_.symbolSize) / 2 + s_.symbolNudge
                                         : inner.center().y() - s_.symbolSize / 2 + s_.symbolNudge;
    if (!s_.symbol.isEmpty())
        SymbolIcons::paint(
            p, QRectF(inner.left() + (s_.symbolFrame - s_.symbolSize) / 2, symbolY, s_.symbolSize, s_.symbolSize),
            s_.symbol, fg);

    const double x = inner.left() + s_.symbolFrame + s_.spacing;
    double y = top;
    p.setFont(s_.titleFont);
    p.setPen(fg);
    for (const QString& line : titleLines) {
        // drawText at a point places the baseline there, so the ascent is added to the line's top.
        p.drawText(QPointF(x, y + tm.ascent()), line);
        y += tm.lineSpacing();
    }
    if (detailLines.isEmpty()) return;
    y += s_.lineGap;
    p.setFont(s_.detailFont);
    p.setPen(s_.detailColor ? s_.detailColor(t, isOn(), fg) : fg);
    for (const QString& line : detailLines) {
        p.drawText(QPointF(x, y + dm.ascent()), line);
        y += dm.lineSpacing();
    }
}

}  // namespace vantrel
