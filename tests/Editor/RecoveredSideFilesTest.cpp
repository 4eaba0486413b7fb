// A take whose webcam and microphone files could not be finished at its stop
// is listed with its document naming the recorded files; the next launch
// finishes them, deletes the recorded ones and rewrites the document while
// the home window is usable. An editor opened on the take before that still
// plays and exports both, and takes the finished names over once told.
#include "Editor/EditorTestSupport.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Media/AudioDecoder.h"
#include "Platform/Media/FrameGrabber.h"
#include "Recording/SideFileFinishing.h"
#include "Support/RunCommand.h"

#include <cmath>

namespace vantrel::test {
namespace {

// The share of the picture's pixels that are plainly red.
double redShare(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int64_t red = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    return double(red) / double(rgb.width() * rgb.height());
}

double loudness(const fs::path& file) {
    auto decoder = AudioDecoder::open(file.string(), AudioFormat{48000, 1});
    if (!decoder.ok()) return 0;
    double sum = 0;
    size_t count = 0;
    for (std::vector<float> chunk; !(chunk = (*decoder)->read(4096)).empty(); count += chunk.size())
        for (float v : chunk) sum += double(v) * v;
    return count ? std::sqrt(sum / double(count)) : 0;
}

TEST(RecoveredSideFiles, AnEditorOpenedBeforeTheNextLaunchFinishesThemStillExportsBoth) {
    TempDir dir;
    VirtualScheduler clock;
    SettingsStore prefs{QString::fromStdString(dir.file("prefs.ini"))};
    // A silent screen of two seconds; a red webcam and a tone, both as their
    // recorders write them: fragmented, under their recording names.
    Recording recording(dir / "20240101-120000", 60);
    const fs::path& folder = recording.folder;
    const std::string ffmpeg = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i ";
    run(ffmpeg + "color=c=red:s=160x120:r=30:d=2 -c:v libx264 -pix_fmt yuv420p -movflags +frag_keyframe+empty_moov " +
        "-frag_duration 500000 -f mov \"" + (folder / ".webcam.mov.partial").string() + "\"");
    run(ffmpeg + "\"sine=frequency=440:sample_rate=48000:duration=2\" -c:a aac -movflags +frag_keyframe+empty_moov " +
        "-frag_duration 500000 -f mp4 \"" + (folder / ".mic.m4a.partial").string() + "\"");
    recording.meta.webcam = ".webcam.mov.partial";
    recording.meta.webcamOffset = 0;
    recording.meta.mic = ".mic.m4a.partial";
    recording.meta.hasAudio = true;
    ASSERT_TRUE(recording.meta.save(folder));

    auto session = Session::load(folder);
    ASSERT_TRUE(session);
    EditorStore store(*session, playerServices(clock, prefs));
    settle(store);
    ASSERT_TRUE(store.settings().webcamEnabled);

    // The next launch finishes both while the editor is open.
    VantrelMeta rewritten = recording.meta;
    std::string why;
    ASSERT_TRUE(SideFileFinishing::finishNamed(folder, rewritten, &why)) << why;
    ASSERT_FALSE(fs::exists(folder / ".webcam.mov.partial"));
    ASSERT_FALSE(fs::exists(folder / ".mic.m4a.partial"));
    EXPECT_EQ(VantrelMeta::read(folder)->mic, "mic.m4a");

    // What the player, the captions and the AI edit read.
    EXPECT_EQ(store.session().webcamURL(), folder / "webcam.mov");
    EXPECT_EQ(store.session().micURL(), folder / "mic.m4a");
    EXPECT_EQ(store.session().voiceURL(), folder / "mic.m4a");

    const fs::path exported = dir / "export.mp4";
    store.exportTo(exported);
    ASSERT_TRUE(waitFor([&] { return !store.exporting(); }, 120));
    ASSERT_FALSE(store.exportError()) << *store.exportError();
    EXPECT_GT(loudness(exported), 0.03) << "the microphone's tone";
    auto grabber = FrameGrabber::open(exported.string());
    ASSERT_TRUE(grabber.ok()) << grabber.error().message;
    const auto frame = (*grabber)->frameAt(1.0);
    ASSERT_TRUE(frame);
    EXPECT_GT(redShare(frame->image), 0.005) << "the webcam's picture";

    // Told that the recovery ended, the editor names the finished files, as
    // the rewritten document does.
    NotificationCenter::shared().post(Notifications::recordingsRecovered);
    QCoreApplication::processEvents();
    EXPECT_EQ(store.session().meta.webcam, "webcam.mov");
    EXPECT_EQ(store.session().meta.mic, "mic.m4a");
}

}  // namespace
}  // namespace vantrel::test
