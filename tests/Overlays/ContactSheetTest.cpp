// Draws every sample overlay and every caption look at five moments of its
// animation onto a neutral canvas and writes the contact sheets as PNG files
// under test-artifacts/overlays, for a person to look at. Each moment is
// checked to change pixels only inside the rectangle the renderer returned.
#include "Design/Fonts/FontFaces.h"
#include "Overlays/CaptionRenderer.h"
#include "Overlays/OverlayRenderer.h"

#include "OverlayTestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr int kCanvasW = 960, kCanvasH = 540;
const QRgb kNeutral = qRgb(86, 96, 110);
const QRectF kVideo(40, 30, 880, 480);  // padding around the video, as a styled canvas has

// mkpath creates missing parent directories too and succeeds when the directory already exists.
// Its result is not looked at here, so a directory that cannot be made shows up as a failed save
// in the tests.
QString artifactsDir() {
    const QString dir = QStringLiteral(VANTREL_TEST_ARTIFACTS) + "/overlays";
    QDir().mkpath(dir);
    return dir;
}

// Grown by half a pixel on each side, the outline's 1 px stroke lies just outside the video: on
// the left it spans x 39 to 40, and the video starts at 40.
QImage canvas() {
    QImage img(kCanvasW, kCanvasH, QImage::Format_RGB32);
    img.fill(kNeutral);
    QPainter p(&img);
    p.setPen(QColor(120, 130, 144));
    p.drawRect(kVideo.adjusted(-0.5, -0.5, 0.5, 0.5));
    return img;
}

// Cell i starts at x = i * 968, which leaves an 8 px black gap between neighbours and none after
// the last: five cells give 5 * 960 + 4 * 8 = 4832 px. Needs at least one cell, since none would
// make the width -8.
QImage sheet(const std::vector<QImage>& cells) {
    QImage out(kCanvasW * static_cast<int>(cells.size()) + 8 * (static_cast<int>(cells.size()) - 1), kCanvasH,
               QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    for (std::size_t i = 0; i < cells.size(); ++i) p.drawImage(static_cast<int>(i) * (kCanvasW + 8), 0, cells[i]);
    return out;
}

}  // namespace

// The sheets are drawn in the shipped typefaces, not a fallback.
TEST(ContactSheets, ShippedFontsAreRegistered) {
    // The test program's main registers the bundled fonts before any test runs, so a typeface that
    // did not load fails here by name.
    EXPECT_TRUE(FontFaces::font("Manrope", 20, QFont::ExtraBold));
    EXPECT_TRUE(FontFaces::font("Geist Mono", 20, QFont::Medium));
}

TEST(ContactSheets, EverySampleOverlayAtFiveMoments) {
    const double moments[] = {0.08, 0.25, 1.2, 2.6, 3.85};  // of the 4 s sample
    for (OverlayKind kind : allCases<OverlayKind>()) {
        OverlayItem item = sample(kind);
        // Moves the target off centre, to canvas pixel (40 + 0.3 * 880, 30 + 0.35 * 480) = (304,
        // 198).
        if (usesPoint(kind)) {
            item.x = 0.3;
            item.y = 0.35;
        }
        std::vector<QImage> cells;
        int drawn = 0;
        for (double t : moments) {
            QImage cell = canvas();
            // QImage shares its pixels until one copy is written to, so painting on the cell
            // leaves this copy as it was for the comparison.
            const QImage empty = cell;
            const auto r = OverlayRenderer::render(item, {}, t, kVideo, QRectF(0, 0, kCanvasW, kCanvasH));
            if (r) {
                ++drawn;
                QPainter p(&cell);
                p.drawImage(r->rect.topLeft(), r->image);
                // Painting has to be finished before the cell's pixels are read back.
                p.end();
                EXPECT_TRUE(changesOnlyInside(empty, cell, r->rect.toRect())) << rawValue(kind) << " t=" << t;
            }
            // Added even when nothing was drawn, so that each column keeps its moment; the count
            // below then reports the gap.
            cells.push_back(cell);
        }
        EXPECT_EQ(drawn, 5) << rawValue(kind);
        const QString path = artifactsDir() + "/overlay-" + QString::fromUtf8(rawValue(kind).data()) + ".png";
        EXPECT_TRUE(sheet(cells).save(path)) << path.toStdString();
    }
}

TEST(ContactSheets, EveryCaptionLookAtFiveMoments) {
    CaptionSegment seg;
    seg.id = "c";
    seg.startTime = 0;
    seg.endTime = 3;
    seg.text = "Captions follow every spoken word as it happens";
    std::vector<CaptionWord> words;
    double t = 0;
    // Words last 0.3 s and start 0.35 s apart, so the last one runs from 2.45 to 2.75 s, inside
    // the 3 s segment. The moments below fall in words 1, 2, 3, 4 and 8.
    for (const char* w : {"Captions", "follow", "every", "spoken", "word", "as", "it", "happens"}) {
        words.push_back({w, t, t + 0.3});
        t += 0.35;
    }
    seg.words = words;
    const double moments[] = {0.1, 0.5, 0.8, 1.3, 2.6};
    for (CaptionLook look : allCases<CaptionLook>()) {
        std::vector<QImage> cells;
        for (double m : moments) {
            QImage cell = canvas();
            const QImage empty = cell;
            const auto r = CaptionRenderer::image(seg, m, look, std::nullopt, kVideo);
            // Ends the whole test, because r is dereferenced next; sheets of looks not yet reached
            // are then not written.
            ASSERT_TRUE(r) << rawValue(look);
            QPainter p(&cell);
            p.drawImage(r->rect.topLeft(), r->image);
            p.end();
            // toAlignedRect rounds outwards, so a pixel the rectangle covers only in part counts
            // as inside.
            EXPECT_TRUE(changesOnlyInside(empty, cell, r->rect.toAlignedRect())) << rawValue(look) << " t=" << m;
            cells.push_back(cell);
        }
        const QString path = artifactsDir() + "/caption-" + QString::fromUtf8(rawValue(look).data()) + ".png";
        EXPECT_TRUE(sheet(cells).save(path)) << path.toStdString();
    }
}

// The light and glass panels, settled, for every kind.
TEST(ContactSheets, LightAndGlassThemes) {
    for (OverlayTheme theme : {OverlayTheme::light, OverlayTheme::glass}) {
        OverlayStyle style;
        style.theme = theme;
        style.accent = theme == OverlayTheme::light ? "#ffd60a" : "#ff375f";
        constexpr int columns = 4;
        const auto kinds = allCases<OverlayKind>();
        // Rounds up so that a part-filled last row gets its space: 14 kinds need (14 + 3) / 4 = 4
        // rows.
        const int rows = (static_cast<int>(kinds.size()) + columns - 1) / columns;
        QImage grid(columns * (kCanvasW + 8), rows * (kCanvasH + 8), QImage::Format_RGB32);
        grid.fill(Qt::black);
        QPainter g(&grid);
        int i = 0;
        for (OverlayKind kind : kinds) {
            OverlayItem item = sample(kind);
            if (usesPoint(kind)) {
                item.x = 0.7;
                item.y = 0.6;
            }
            QImage cell = canvas();
            const QImage empty = cell;
            const auto r = OverlayRenderer::render(item, style, 1.2, kVideo, QRectF(0, 0, kCanvasW, kCanvasH));
            ASSERT_TRUE(r) << rawValue(kind);
            QPainter p(&cell);
            p.drawImage(r->rect.topLeft(), r->image);
            p.end();
            EXPECT_TRUE(changesOnlyInside(empty, cell, r->rect.toRect())) << rawValue(kind);
            // Fills the grid row by row: i = 5 lands in column 1 of row 1, at pixel (968, 548).
            g.drawImage((i % columns) * (kCanvasW + 8), (i / columns) * (kCanvasH + 8), cell);
            ++i;
        }
        g.end();
        const QString path = artifactsDir() + "/themes-" + QString::fromUtf8(rawValue(theme).data()) + ".png";
        EXPECT_TRUE(grid.save(path)) << path.toStdString();
    }
}
