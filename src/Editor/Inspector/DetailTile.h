#pragma once
// A selectable tile with a symbol beside a title and an optional detail line
// under it (the AI edit modes, the music tracks). Both texts wrap to the
// tile's width, the detail up to a number of lines (then it ends in an
// ellipsis), so the tile is as tall as its texts need.
#include "Design/VOption.h"

#include <QtCore/QMargins>
#include <QtGui/QFont>

#include <functional>

namespace vantrel {

struct DetailTileStyle {
    QString symbol;
    double symbolSize = 12;
    double symbolFrame = 16;  // the width the symbol is centred in
    double symbolNudge = 0;   // moved down by this much (top-aligned rows)
    QFont titleFont;
    QFont detailFont;
    int detailMaxLines = 0;  // 0: as many as it needs
    // The detail's colour from the look, whether the tile is on, and the
    // tile's foreground.
    std::function<QColor(const Tokens&, bool on, const QColor& foreground)> detailColor;
    QMarginsF padding{10, 7, 10, 7};
    double spacing = 8;       // between the symbol and the texts
    double lineGap = 1;       // between the title and the detail
    bool topAligned = false;  // symbol beside the first line rather than centred
};

class DetailTile : public VOptionTile {
    Q_OBJECT
public:
    DetailTile(DetailTileStyle style, QString title, QString detail, bool isOn, std::function<void()> action,
               QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const QString& detail() const { return detail_; }
    QString accessibleText() const override { return title_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // `text` broken into lines of at most `width` points, the last of at most
    // `maxLines` (0: any number) ending in an ellipsis when text remains.
    static QStringList wrap(const QString& text, const QFont& font, double width, int maxLines);

protected:
    void paintContent(QPainter& p, const QRectF& tile, const Tokens& t, const QColor& fg) override;
    void resizeEvent(QResizeEvent*) override;

private:
    double textWidth(double tileWidth) const;

    DetailTileStyle s_;
    QString title_, detail_;
    // The height of the padded texts at the last width asked for.
    mutable int measuredWidth_ = -1, measuredHeight_ = 0;
};

}  // namespace vantrel
