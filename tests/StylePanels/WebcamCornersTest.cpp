// Which webcam corner is active, decided from the canvas geometry alone:
// the same answer a full frame renderer gives, over a table of canvases
// (aspects, paddings, crops, window bars, bubble sizes) for each corner.
#include "EditorEngine/FrameRenderer.h"
#include "StylePanels/StylePanelsTestSupport.h"

namespace vantrel::test {
namespace {

// The bubble's corner centre as a renderer of these settings places it.
CanvasGeometry::Point renderedCorner(const VantrelMeta& meta, EditorSettings s, WebcamCorner corner) {
    s.webcamPosition = corner;
    s.webcamX.reset();
    s.webcamY.reset();
    FrameRenderer renderer(meta, s);
    return renderer.webcamCenter(renderer.dims(1920));
}

TEST(WebcamCorners, TheCanvasGeometryPlacesEachCornerAsTheRendererDoes) {
    Fixture f;
    f.meta.width = 2560;
    f.meta.height = 1600;
    auto store = f.open();
    struct Row {
        const char* name;
        std::function<void(EditorSettings&)> edit;
    };
    const std::vector<Row> rows{
        {"source shape", [](EditorSettings&) {}},
        {"square, padded", [](EditorSettings& s) { s.aspectRatio = AspectRatio::square, s.padding = 12; }},
        {"vertical, following",
         [](EditorSettings& s) { s.aspectRatio = AspectRatio::vertical, s.cursorFollow = true; }},
        {"cropped, window bar",
         [](EditorSettings& s) {
             s.crop = CropRect{0.1, 0.2, 0.5, 0.6};
             s.windowFrame = WindowFrame::macosDark;
         }},
        {"big bubble", [](EditorSettings& s) { s.webcamSize = 35, s.aspectRatio = AspectRatio::classic; }},
        {"unreadable size", [](EditorSettings& s) { s.webcamSize = std::numeric_limits<double>::quiet_NaN(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store->edit([&](EditorSettings& s) {
            s = EditorSettings{};
            row.edit(s);
        });
        for (WebcamCorner corner : allCases<WebcamCorner>()) {
            SCOPED_TRACE(std::string(rawValue(corner)));
            store->setWebcamPreset(corner);
            const CanvasGeometry::Point expected = renderedCorner(f.meta, store->settings(), corner);
            EXPECT_NEAR(*store->settings().webcamX, expected.x, 1e-12);
            EXPECT_NEAR(*store->settings().webcamY, expected.y, 1e-12);
            for (WebcamCorner other : allCases<WebcamCorner>())
                EXPECT_EQ(store->isWebcamPresetActive(other), other == corner) << rawValue(other);
        }
    }
    settle(*store);
}

}  // namespace
}  // namespace vantrel::test
