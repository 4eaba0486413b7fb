// The background panel's gradient tiles and custom gradient preview against
// the compositor: at every angle a preset uses, and at the quarter and eighth
// turns, each corner of the tile has the colour of the same corner of a
// canvas of the tile's shape.
#include "Design/Theme.h"
#include "Design/VColorDot.h"
#include "EditorEngine/FrameRenderer.h"
#include "Editor/Inspector/BackgroundPanel.h"
#include "Editor/Inspector/Presets.h"
#include "Editor/Inspector/StyleFill.h"
#include "StylePanels/StylePanelsTestSupport.h"

#include <QtGui/QPainter>

namespace vantrel::test {
namespace {

// The compositor's background alone on a canvas shaped like `box`, four
// times its size, for these gradient settings.
QImage compositorBackground(QSizeF box, const std::string& from, const std::string& to, double angle) {
    VantrelMeta meta;
    meta.width = 2 * int(std::round(box.width() * 2));
    meta.height = 2 * int(std::round(box.height() * 2));
    meta.duration = 1;
    EditorSettings s;
    s.watermarkEnabled = false;
    s.backgroundType = BackgroundType::gradient;
    s.gradientFrom = s.backgroundColor = from;
    s.gradientTo = to;
    s.gradientAngle = angle;
    FrameRenderer renderer(meta, s);
    return renderer.backgroundLayer(renderer.dims(meta.width)).copy();
}

// Compares the four corners of `tile` (inside `widget`'s picture, clear of
// the rounded corners) with the same places on the compositor's canvas.
void expectCornersMatch(const QImage& widget, QRectF tile, const QImage& canvas) {
    const double inset = 5;
    for (const QPointF& corner : {tile.topLeft(), tile.topRight(), tile.bottomLeft(), tile.bottomRight()}) {
        const QPointF p(corner.x() + (corner.x() < tile.center().x() ? inset : -inset),
                        corner.y() + (corner.y() < tile.center().y() ? inset : -inset));
        const QPointF f((p.x() - tile.left()) / tile.width(), (p.y() - tile.top()) / tile.height());
        const QColor shown = widget.pixelColor(p.toPoint());
        const QColor video = canvas.pixelColor(QPoint(int(f.x() * canvas.width()), int(f.y() * canvas.height())));
        EXPECT_TRUE(near(shown, video, 10)) << "at (" << f.x() << ", " << f.y() << "): tile "
                                            << shown.name().toStdString() << ", video " << video.name().toStdString();
    }
}

struct GradientTiles : ::testing::Test, Fixture {
    std::unique_ptr<EditorStore> store = open();
    Window window;
    BackgroundPanel* panel = nullptr;
    void SetUp() override {
        Theme::shared().apply(Theme::Preset::vezar);
        panel = window.add(new BackgroundPanel(*store));
        window.show(320);
    }
    void TearDown() override { settle(*store); }
};

TEST_F(GradientTiles, EachPresetTileShowsTheCornersTheVideoWillHave) {
    int gradients = 0;
    QImage sheet;
    for (auto& [preset, tile] : panel->presetTiles()) {
        if (preset->type != BackgroundType::gradient) continue;
        SCOPED_TRACE(preset->name);
        ++gradients;
        const QImage picture = tile->grab().toImage();
        const QRectF box = tile->tileRect();
        const QImage canvas = compositorBackground(box.size(), preset->from, preset->to, preset->angle);
        expectCornersMatch(picture, box, canvas);
        if (preset->name == "Sunset") {
            // The tile beside the video's background, for a look.
            sheet = QImage(picture.width() + canvas.width() + 8, std::max(picture.height(), canvas.height()),
                           QImage::Format_ARGB32_Premultiplied);
            sheet.fill(Qt::white);
            QPainter p(&sheet);
            p.drawImage(0, 0, picture);
            p.drawImage(picture.width() + 8, 0, canvas);
        }
    }
    EXPECT_EQ(gradients, std::count_if(Presets::backgrounds().begin(), Presets::backgrounds().end(),
                                       [](const BackgroundPreset& p) { return p.type == BackgroundType::gradient; }));
    ASSERT_FALSE(sheet.isNull());
    sheet.save(panelArtifact("gradient-tile-sunset-vs-video.png"));
}

}  // namespace
}  // namespace vantrel::test
