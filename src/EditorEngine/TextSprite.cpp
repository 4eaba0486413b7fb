#include "EditorEngine/TextSprite.h"

#include "Platform/Base/NumberFormat.h"
#include "Platform/Graphics/Blur.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vantrel::TextSprite {

namespace {

// Sprites are one line of text; a font larger than this could not fit any canvas.
constexpr double kMaxFontSize = 2048;
// 72 dots per inch, so that a font size in points is a size in pixels.
constexpr int kDotsPerMeter72 = 2835;

struct Line {
    QFont font;
    QString text;
    double width{}, ascent{}, descent{};
};

QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.setDotsPerMeterX(kDotsPerMeter72);
    image.setDotsPerMeterY(kDotsPerMeter72);
    image.fill(Qt::transparent);
    return image;
}

// The interface font at the size, semibold, and the line's typographic bounds
// (leading ignored).
Line line(const std::string& text, double size) {
    Line l;
    l.font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    l.font.setWeight(QFont::DemiBold);
    l.font.setPointSizeF(size);
    l.text = QString::fromStdString(text);
    static const QImage device = blank(1, 1);
    QFontMetricsF fm(l.font, &device);
    l.width = fm.horizontalAdvance(l.text);
    l.ascent = fm.ascent();
    l.descent = fm.descent();
    return l;
}

// Draws the text with its baseline at `origin` (top-left coordinates), over a
// black shadow of the given blur and strength centred on it.
void drawWithShadow(QImage& image, const Line& l, QPointF origin, QColor color, double blur, double shadowAlpha) {
    QImage text = blank(image.width(), image.height());
    if (text.isNull()) return;
    {
        QPainter p(&text);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(l.font);
        p.setPen(color);
        p.drawText(origin, l.text);
    }
    // The shadow follows the drawn text's own alpha.
    QImage shadow = Blur::shadow(text, shadowAlpha, blur / 2, 0);
    QPainter p(&image);
    if (!shadow.isNull()) p.drawImage(0, 0, shadow);
    p.drawImage(0, 0, text);
}

bool usable(double fs) { return fs >= 4 && fs <= kMaxFontSize; }

}  // namespace

ImageCache& cache() {
    static ImageCache instance(64, 128 * kMiB);
    return instance;
}

std::optional<Watermark> watermark(const std::string& text, double fs) {
    if (!usable(fs)) return std::nullopt;
    QImage image = cache().getOrDraw("wm|" + text + "|" + formatShortest(fs), [&] {
        const Line l = line(text, fs);
        const int w = static_cast<int>(std::ceil(l.width + 12));
        const int h = static_cast<int>(std::ceil(l.ascent + l.descent + 12));
        QImage sprite = blank(w, h);
        if (sprite.isNull()) return sprite;
        QColor white(255, 255, 255);
        white.setAlphaF(0.45f);
        drawWithShadow(sprite, l, QPointF(6, h - (l.descent + 6)), white, 4, 0.6);
        return sprite;
    });
    if (image.isNull()) return std::nullopt;
    return Watermark{image, 6};
}

QImage caption(const std::string& text, double fs) {
    if (!usable(fs)) return {};
    return cache().getOrDraw("cap|" + text + "|" + formatShortest(fs), [&] {
        const Line l = line(text, fs);
        const double pad = 0.4 * fs;
        const double bw = l.width + 2 * pad;
        const double bh = 1.3 * fs + 2 * pad;
        const int w = static_cast<int>(std::ceil(bw));
        const int h = static_cast<int>(std::ceil(bh));
        QImage sprite = blank(w, h);
        if (sprite.isNull()) return sprite;
        {
            QPainter p(&sprite);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath box;
            // The box is measured from the bitmap's lower edge, as the text is.
            box.addRoundedRect(QRectF(0, h - bh, bw, bh), 8, 8);
            p.fillPath(box, QColor(0, 0, 0, 179));
        }
        drawWithShadow(sprite, l, QPointF(pad, h - (l.descent + pad)), Qt::white, 2, 0.5);
        return sprite;
    });
}

}  // namespace vantrel::TextSprite
