// The stage over the real player and a barcode recording: crop drags, hover
// and hint changes repaint the layer over the preview and compose nothing.
#include "Editor/EditorTestSupport.h"
#include "Editor/Playback/MoviePlayer.h"
#include "Editor/Services/PlaybackServices.h"
#include "Editor/Preview/PreviewView.h"
#include "Editor/Views/StageLayer.h"
#include "Editor/Views/StageView.h"
#include "Platform/Audio/NullAudioOutput.h"
#include "Support/BarcodeMovie.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

namespace vantrel::test {
namespace {

// Drags the crop box and toggles the zoom hints over a freshly written movie and compares two
// counters: the preview's renders, which must stand still, and the layer's paints, which must grow
// during the crop drag. Mouse events go straight to the layer. A count is only worth comparing
// once the preview has come to rest, so each baseline and each render check follows a settle.
// Leaving crop mode changes the picture, so the hint half takes a baseline of its own.
TEST(StagePlayer, CropDragsHoverAndHintsComposeNothing) {
    TempDir dir;
    VirtualScheduler clock;
    SettingsStore prefs{QString::fromStdString(dir.file("prefs.ini"))};
    const fs::path folder = dir / "20240101-120000";
    fs::create_directories(folder);
    VantrelMeta meta = sampleMeta(2);
    meta.video = "screen.mp4";
    meta.width = 320;
    meta.height = 180;
    meta.hasAudio = false;
    MovieWriterOptions o;
    o.width = 320;
    o.height = 180;
    writeBarcodeMovie((folder / "screen.mp4").string(), 60, o);
    // A fatal assertion in a helper only returns from that helper, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());

    EditorServices services;
    services.scheduler = &clock;
    services.settingsStore = &prefs;
    usePlayback(services, [](Scheduler& sc) { return std::make_unique<NullAudioOutput>(sc); });
    EditorStore store(Session{folder, meta, {}}, services);
    ASSERT_TRUE(waitFor([&] { return store.pathsReady(); }));
    ASSERT_TRUE(dynamic_cast<MoviePlayer&>(store.player()).waitUntilReady(0));

    StageView view(store);
    view.resize(900, 600);
    view.show();
    PreviewView& preview = view.preview();
    // The events handled at the end of a round can ask for another frame, so one round would not
    // be enough.
    auto settle = [&] {
        for (int i = 0; i < 5; ++i) {
            preview.displayFrame();
            preview.waitUntilIdle();
            QApplication::processEvents();
        }
    };
    ASSERT_TRUE(waitFor([&] {
        preview.displayFrame();
        preview.waitUntilIdle();
        return preview.shownFrame().has_value();
    }));
    store.startCrop();  // the whole frame: composed once more
    settle();
    const uint64_t renders = preview.renders();
    const uint64_t layerPaints = view.layer().paints();

    StageLayer& layer = view.layer();
    const CanvasDims d = layer.dims();
    auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, layer.mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(&layer, &e);
    };
    const QPointF centre(d.videoOffX + d.videoW / 2, d.videoOffY + d.videoH / 2);
    send(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    for (int i = 1; i < 99; ++i) {
        // The offset runs from -20 to 19 across and -15 to 14 down. It ends at i = 98 on (-2, -7),
        // so the moves leave a net shift for the check below to find.
        send(QEvent::MouseMove, centre + QPointF(i % 40 - 20, i % 30 - 15), Qt::LeftButton);
        if (i % 10 == 0) settle();
    }
    send(QEvent::MouseButtonRelease, centre, Qt::NoButton);
    settle();
    EXPECT_NE(store.cropRect(), (CropRect{0.05, 0.05, 0.9, 0.9})) << "the drags moved the box";
    EXPECT_GT(layer.paints(), layerPaints) << "the layer showed them";

    for (int i = 0; i < 20; ++i) send(QEvent::MouseMove, QPointF(i * 20, i * 10), Qt::NoButton);
    settle();
    EXPECT_EQ(preview.renders(), renders);

    store.setCropping(false);  // the edit's own frame again
    settle();
    const uint64_t edited = preview.renders();
    for (int i = 0; i < 4; ++i) {
        // Even rounds ask for the placing and the aiming hint, odd rounds clear them, and each
        // change is settled alone.
        store.setAddingZoom(i % 2 == 0);
        settle();
        store.setAimingIndex(i % 2 == 0 ? std::optional<int>(0) : std::nullopt);
        settle();
    }
    EXPECT_EQ(preview.renders(), edited);
}

}  // namespace
}  // namespace vantrel::test
