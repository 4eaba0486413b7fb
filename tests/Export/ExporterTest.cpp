/*
 * Runs whole exports of barcoded recordings and reads the written files back, so that a test can
 * tell from the pictures which source frame landed at which output time. Usually settings go
 * through exporterFor() into an Exporter, runExport() blocks until completion, and readFrames(),
 * probe() and readAll() examine the result. Tests that need unusual paths, metadata or clocks
 * construct the Exporter directly, and the canvas size test never runs one. The recording folder
 * is shared, so tests put the files they make in a TempDir of their own.
 */
#include "ExportTestSupport.h"

#include "Platform/Media/MovieReader.h"
#include "Timeline/TimelineEdit.h"

#include <QPainter>

#include <cmath>
#include <fstream>
#include <limits>

namespace vantrel::test {
namespace {

// Loads the session again for each exporter, so a test's settings and exporter state do not carry
// over to the next one, although the folder underneath is the same.
std::shared_ptr<Exporter> exporterFor(EditorSettings settings) {
    auto session = Session::load(recordingFolder());
    EXPECT_TRUE(session.has_value());
    return Exporter::make(*session, std::move(settings));
}

// The barcode is the index painted into the source frame, so it names the source frame whatever
// its position in the export. The image stays null unless readFrames() was asked to keep it.
struct ReadFrame {
    int barcode;
    double time;
    QImage image;
};

// Frames come back in the order the reader delivers them. Keep images only where pixels are
// checked: 240 frames of 1280 x 720 at four bytes a pixel take about 885 MB.
std::vector<ReadFrame> readFrames(const fs::path& file, bool keepImages = false) {
    std::vector<ReadFrame> out;
    auto reader = MovieReader::open(file.string());
    EXPECT_TRUE(reader.ok());
    if (!reader) return out;
    while (auto f = reader.value()->nextFrame())
        out.push_back({barcodeIndex(f->image), f->time, keepImages ? f->image : QImage()});
    return out;
}

// How close a picture's colour is to an expected one, per channel.
bool near(QRgb a, QRgb b, int tolerance) {
    // The limit is inclusive and applies to red, green and blue separately; alpha is not compared.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The baseline: with nothing trimmed, cut or sped up, output frame i must be source frame i at i /
// 60 s. A file already stands at the destination, so the test also covers replacing one.
TEST(Exporter, IdentityEditWritesEveryFrameInOrderWithTheMovieFormat) {
    TempDir out;
    const fs::path dest = out.path() / "take-vantrel.mp4";
    { std::ofstream(dest) << "an older export"; }

    EditorSettings s;
    s.exportResolution = ExportResolution::p720;
    auto ex = exporterFor(s);
    const CanvasDims dims = ex->mp4Dims();
    const auto centre = ex->renderer.webcamCenter(dims);
    auto outcome = runExport(ex, dest);
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    EXPECT_EQ(outcome.completions, 1);

    // Progress climbs to the end and never goes back.
    ASSERT_FALSE(outcome.progress.empty());
    // Equal neighbours are allowed; only a step backwards fails.
    for (size_t i = 1; i < outcome.progress.size(); ++i) EXPECT_GE(outcome.progress[i], outcome.progress[i - 1]);
    EXPECT_LE(outcome.progress.back(), 1.0);
    EXPECT_GT(outcome.progress.back(), 0.98);

    auto frames = readFrames(dest, true);
    ASSERT_EQ(frames.size(), size_t(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        EXPECT_EQ(frames[i].barcode, i) << "frame " << i;
        // The track counts in units of 1/6000 s, so one frame is 100 units. The tolerance is one
        // unit plus a little for floating-point error.
        EXPECT_NEAR(frames[i].time, i / 60.0, 1.0 / 6000 + 1e-9) << "frame " << i;
    }
    // The bubble shows the webcam 0.25 s ahead (the recording's webcam offset):
    // at 0.6 s the first second's colour, at 0.9 s already the second's.
    const int bx = int(dims.videoOffX + centre.x * dims.videoW), by = int(dims.videoOffY + centre.y * dims.videoH);
    // Frame 36 is at 0.6 s and shows the webcam at 0.85 s, still the first colour; frame 54 is at
    // 0.9 s and shows 1.15 s, the second. The two colours differ by 187 in red and 153 in green,
    // so a tolerance of 40 absorbs encoding loss without confusing them.
    EXPECT_TRUE(near(frames[36].image.pixel(bx, by), kWebcamColours[0], 40))
        << std::hex << frames[36].image.pixel(bx, by);
    EXPECT_TRUE(near(frames[54].image.pixel(bx, by), kWebcamColours[1], 40))
        << std::hex << frames[54].image.pixel(bx, by);

    const auto info = probe(dest);
    ASSERT_TRUE(info.is_object());
    // The checks in the loop run only for streams that exist, so without these flags a file
    // lacking its video or audio stream would pass.
    bool sawVideo = false, sawAudio = false;
    for (const auto& st : info["streams"]) {
        if (st["codec_type"] == "video") {
            sawVideo = true;
            EXPECT_EQ(st["codec_name"], "h264");
            EXPECT_EQ(st["profile"], "High");
            EXPECT_EQ(st["pix_fmt"], "yuv420p");
            EXPECT_EQ(st["color_primaries"], "bt709");
            EXPECT_EQ(st["color_transfer"], "bt709");
            EXPECT_EQ(st["color_space"], "bt709");
            EXPECT_EQ(st["color_range"], "tv");
            EXPECT_EQ(st["width"], 1280);
            EXPECT_EQ(st["height"], 720);
            EXPECT_EQ(st["time_base"], "1/6000");
        } else if (st["codec_type"] == "audio") {
            sawAudio = true;
            EXPECT_EQ(st["codec_name"], "aac");
            // ffprobe writes the sample rate and durations as JSON strings but width, height and
            // channels as numbers, hence the quoted value here and the std::stod calls.
            EXPECT_EQ(st["sample_rate"], "48000");
            EXPECT_EQ(st["channels"], 2);
            // The mix fills the output's length and no more.
            EXPECT_NEAR(std::stod(st["duration"].get<std::string>()), 4.0, 0.05);
        }
    }
    EXPECT_TRUE(sawVideo);
    EXPECT_TRUE(sawAudio);
    EXPECT_NEAR(std::stod(info["format"]["duration"].get<std::string>()), 4.0, 0.03);
    EXPECT_TRUE(partialFiles(out.path()).empty());
}

// A trimmed start (decoding begins just before it), a cut and a stretch at
// double speed.
TEST(Exporter, TrimCutAndDoubleSpeedWriteTheFramesTheClockPredicts) {
    // The edit keeps 0.75 to 1.0 s and 1.5 to 3.6 s, with 2.0 to 3.0 s at double speed. Its output
    // lasts 0.25 + 0.5 + 0.5 + 0.6 = 1.85 s.
    TempDir out;
    const fs::path dest = out.path() / "cut.mp4";
    EditorSettings s;
    s.exportResolution = ExportResolution::p720;
    s.webcamEnabled = false;
    s.trimStart = 0.75;
    s.trimEnd = 3.6;
    s.removedRanges = {TimeRange{1.0, 1.5}};
    s.speedRanges = {SpeedRange{"fast", 2.0, 3.0, 2.0}};
    auto ex = exporterFor(s);
    const OutputClock& clock = ex->clock;

    // Every source frame the clock keeps, less those closer than 0.0125 s
    // of output time to the one before.
    std::vector<std::pair<int, double>> expected;
    // Starting at minus infinity lets the first kept frame pass the spacing test whatever its time
    // is.
    double last = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < kFrames; ++i) {
        auto o = clock.outputForSource(i / 60.0);
        // No output time means the source frame was cut. At normal speed frames lie 0.0167 s apart
        // and all pass; at double speed they lie 0.0083 s apart, so every second one is dropped
        // and the rest are 0.0167 s apart again. The spacing is measured from the last frame kept,
        // not the last one seen.
        if (!o || *o - last < 0.0125) continue;
        expected.push_back({i, *o});
        last = *o;
    }
    // The expected list comes from the exporter's own clock, so a clock that kept nothing would
    // otherwise agree with an empty export. The edit should leave roughly 111 frames.
    ASSERT_GT(expected.size(), 100u);
    // The trim start of 0.75 s falls exactly on frame 45, since 0.75 * 60 = 45. This ties the list
    // to a number that does not come from the clock.
    EXPECT_EQ(expected.front().first, 45);

    auto outcome = runExport(ex, dest);
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    auto frames = readFrames(dest);
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t k = 0; k < frames.size(); ++k) {
        EXPECT_EQ(frames[k].barcode, expected[k].first) << "frame " << k;
        EXPECT_NEAR(frames[k].time, expected[k].second, 1.0 / 6000 + 1e-9) << "frame " << k;
    }
    const auto info = probe(dest);
    EXPECT_NEAR(std::stod(info["format"]["duration"].get<std::string>()), clock.outputLength(), 0.03);
}

// A stretch that starts between two frames shows from its first moment the
// frame at or before its start, not the previous stretch's last frame until
// its own first frame comes.
TEST(Exporter, AStretchStartsWithTheFrameShownAtItsStart) {
    // Each case places the cut differently against the 60 fps grid. In the first, frame 60 at 1.0
    // s would land at 0.24 s, exactly the joint. In the second, frame 59 is at 0.9833 s, 0.0147 s
    // before the joint and so beyond the 0.0125 s minimum. In the third, frame 60 would land at
    // 0.25 s, only 0.003 s before the joint at 0.253 s.
    struct Case {
        double trimStart;
        TimeRange cut;
    };
    const Case cases[] = {
        {0.76, {1.0, 1.51}},    // the frame before the cut lands where the next stretch begins
        {0, {0.998, 1.51}},     // a full gap after the frame before the cut
        {0.75, {1.003, 1.52}},  // less than a gap after it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "trim " << c.trimStart << ", cut " << c.cut.start << " .. " << c.cut.end);
        TempDir out;
        const fs::path dest = out.path() / "cut.mp4";
        EditorSettings s;
        s.exportResolution = ExportResolution::p720;
        s.webcamEnabled = false;
        s.trimStart = c.trimStart;
        s.removedRanges = {c.cut};
        auto ex = exporterFor(s);
        auto outcome = runExport(ex, dest);
        ASSERT_FALSE(outcome.error) << outcome.error->message();
        const auto frames = readFrames(dest);
        ASSERT_FALSE(frames.empty());

        // Index of the frame on screen at a source time, which is the last one at or before it:
        // 1.51 * 60 = 90.6 gives 90. The small addition keeps a time that lies exactly on a frame
        // from rounding down to the one before.
        const auto shownAt = [](double t) { return int(std::floor(t * 60 + 1e-6)); };
        // With the trim at 0.76 s this is frame 45, whose own time of 0.75 s lies before the trim.
        // It must still appear, and at output time 0.
        EXPECT_EQ(frames.front().barcode, shownAt(c.trimStart));
        EXPECT_NEAR(frames.front().time, 0, 1.0 / 6000 + 1e-9);

        // Holds because there is just one cut and no speed change, so output time before the joint
        // is source time less the trim: 1.003 - 0.75 = 0.253.
        const double joint = c.cut.start - c.trimStart;  // where the stretch after the cut begins
        const double tick = 1.0 / 6000 + 1e-9;
        auto after =
            std::find_if(frames.begin(), frames.end(), [&](const ReadFrame& f) { return f.time > joint - tick; });
        // Checked before it is dereferenced; the later check against begin() does the same for
        // std::prev.
        ASSERT_NE(after, frames.end());
        EXPECT_NEAR(after->time, joint, tick);
        EXPECT_EQ(after->barcode, shownAt(c.cut.end));
        ASSERT_NE(after, frames.begin());
        // An upper bound and not an exact index, because the last frame before the cut may have
        // been dropped for lying too close to the joint. In the third case frame 60 has to give
        // way to frame 91.
        EXPECT_LE(std::prev(after)->barcode, shownAt(c.cut.start + 5e-4));
        for (size_t k = 1; k < frames.size(); ++k) {
            // Written times are rounded to the track's units, so a gap may come out slightly
            // short; one tick allows for that. The strictly rising barcodes also rule out showing
            // a source frame twice.
            EXPECT_GE(frames[k].time - frames[k - 1].time, 0.0125 - tick) << "frame " << k;
            EXPECT_GT(frames[k].barcode, frames[k - 1].barcode) << "frame " << k;
        }
    }
}

// A recording at the export's own size keeps its decoded pixels; what the look
// draws over them (rounded corners, pointer, watermark) is converted in place:
// every frame matches the renderer's own canvas.
TEST(Exporter, RecordingAtTheExportSizeGetsTheLayersDrawnOverIt) {
    // Uses a recording of its own, because the shared one is 640 x 360 and would be scaled up to
    // the 1280 x 720 export.
    TempDir dir;
    const fs::path folder = dir.path() / "20260101-130000";
    fs::create_directories(folder);
    // Called once to write the movie and again to rebuild the same picture for comparison, so it
    // must depend on the index alone. The temporary painter ends with its statement, before the
    // image is returned.
    auto frameOf = [](int i) {
        QImage img = barcodeFrame(i, 1280, 720);
        QPainter(&img).fillRect(0, 400, 1280, 320, QColor(0x33, 0x66, 0xcc));
        return img;
    };
    constexpr int kCount = 20;
    {
        MovieWriterOptions o;
        o.width = 1280;
        o.height = 720;
        o.fpsNum = 60;
        o.quality = 4;
        auto w = MovieWriter::create((folder / "screen.mp4").string(), o);
        ASSERT_TRUE(w.ok()) << w.error().message;
        for (int i = 0; i < kCount; ++i) ASSERT_TRUE(w.value()->addFrame(frameOf(i)));
        ASSERT_FALSE(w.value()->finish());
    }
    VantrelMeta meta;
    meta.duration = kCount / 60.0;
    meta.width = 1280;
    meta.height = 720;
    meta.cursorPositions = {{0, 0.4, 0.7, std::nullopt}, {1, 0.6, 0.8, std::nullopt}};
    meta.clickTimestamps = {0.1};
    meta.clickPositions = {{0.5, 0.75}};
    std::string why;
    ASSERT_TRUE(meta.save(folder, &why)) << why;

    EditorSettings s;
    s.exportResolution = ExportResolution::p720;
    s.syntheticCursor = true;
    auto session = Session::load(folder);
    ASSERT_TRUE(session.has_value());
    auto ex = Exporter::make(*session, s);
    const CanvasDims dims = ex->mp4Dims();
    // The comparison below reads source, expected and exported pixels at the same coordinates,
    // which means something only if the video is neither scaled nor shifted.
    ASSERT_EQ(dims.videoW, 1280);  // the video fills the canvas at its own size
    ASSERT_EQ(dims.canvasW, 1280);
    const fs::path dest = dir.path() / "out.mp4";
    auto outcome = runExport(ex, dest);
    ASSERT_FALSE(outcome.error) << outcome.error->message();

    auto frames = readFrames(dest, true);
    ASSERT_EQ(frames.size(), size_t(kCount));
    // A separate renderer supplies the reference pictures, so they do not depend on state left in
    // the one the export used.
    auto renderer = ex->newRenderer();
    // The first, a middle and the last of the 20 frames. Frame 9 is at 0.15 s, shortly after the
    // click at 0.1 s.
    for (int i : {0, 9, 19}) {
        EXPECT_EQ(frames[i].barcode, i);
        const QImage source = frameOf(i);
        const QImage& expected = renderer->render(source, nullptr, i / 60.0, dims);
        // Where the look drew, the export shows it; elsewhere, the recording.
        long drawn = 0, drawnDiff = 0, drawnFromSource = 0, plainDiff = 0, plain = 0;
        auto diff = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        };
        for (int y = 0; y < 720; ++y) {
            for (int x = 0; x < 1280; ++x) {
                const QRgb e = expected.pixel(x, y), got = frames[i].image.pixel(x, y), src = source.pixel(x, y);
                // Pixels where the reference stays within 24 per channel of the source count as
                // untouched; the others count as drawn by the look. Both groups are then compared
                // with the exported picture.
                if (near(e, src, 24)) {
                    ++plain;
                    plainDiff += diff(e, got);
                } else {
                    ++drawn;
                    drawnDiff += diff(e, got);
                    drawnFromSource += diff(e, src);
                }
            }
        }
        // Thin text and pointer edges lose some colour to 4:2:0 and the
        // encoder; a layer left out would differ by all of what it adds.
        ASSERT_GT(drawn, 1000) << "frame " << i;
        // If a layer were missing, the export would resemble the source and both sums would be
        // about equal. The test demands that the export's distance from the reference be less than
        // a third of the distance between reference and source.
        EXPECT_LT(drawnDiff * 3, drawnFromSource) << "frame " << i;
        // The difference adds up three channels, so an average below 6 means about 2 per channel.
        EXPECT_LT(double(plainDiff) / plain, 6) << "frame " << i;
    }
}

// A webcam movie that cannot be read leaves the bubble out, nothing more.
TEST(Exporter, UnreadableWebcamExportsWithoutBubble) {
    TempDir out;
    const fs::path broken = out.path() / "webcam.mov";
    { std::ofstream(broken) << "not a movie"; }
    EditorSettings s;
    s.exportResolution = ExportResolution::p720;
    s.trimEnd = 1.0;
    auto session = Session::load(recordingFolder());
    ASSERT_TRUE(session);
    // Constructed directly so that the broken file can take the webcam's place while the screen
    // video stays the good one. The clock is passed in separately and has to match trimEnd: one
    // kept range from 0 to 1 s.
    auto ex = std::make_shared<Exporter>(recordingFolder() / "screen.mp4", broken, std::nullopt, session->meta, s,
                                         OutputClock::make({TimeRange{0, 1}}, 1, {}));
    const CanvasDims dims = ex->mp4Dims();
    const auto centre = ex->renderer.webcamCenter(dims);
    auto outcome = runExport(ex, out.path() / "out.mp4");
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    auto frames = readFrames(out.path() / "out.mp4", true);
    ASSERT_EQ(frames.size(), 61u);  // the frame at the range's very end belongs to it
    // Frame 30 is at 0.5 s, sampled at the point where the bubble's centre would be.
    const QRgb c = frames[30].image.pixel(int(dims.videoOffX + centre.x * dims.videoW),
                                          int(dims.videoOffY + centre.y * dims.videoH));
    // Without a bubble the black and white barcode picture shows through, so the pixel must be
    // close to one of the two.
    EXPECT_TRUE(near(c, 0xff000000, 30) || near(c, 0xffffffff, 30)) << std::hex << c;
}

// Asks for 1080p and expects the 960 x 540 canvas, then checks timing, looping and picture
// content. Timing is read from ffprobe's packets, since the frame delays are what the file stores.
TEST(Exporter, GifHasFifteenFramesASecondAtMost960PixelsAndLoops) {
    TempDir out;
    const fs::path dest = out.path() / "take.gif";
    EditorSettings s;
    s.exportFormat = ExportFormat::gif;
    s.exportResolution = ExportResolution::p1080;
    s.watermarkEnabled = false;
    auto ex = exporterFor(s);
    const CanvasDims dims = ex->gifDims();
    EXPECT_EQ(dims.canvasW, 960);
    EXPECT_EQ(dims.canvasH, 540);
    const auto centre = ex->renderer.webcamCenter(dims);

    auto outcome = runExport(ex, dest);
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    ASSERT_FALSE(outcome.progress.empty());
    // Here the last progress value must be exactly 1, whereas the MP4 test only asks for more than
    // 0.98.
    EXPECT_EQ(outcome.progress.back(), 1.0);

    // The recording lasts 4 s, so this is 60. Rounding up keeps a frame for a last part shorter
    // than 1/15 s.
    const int n = int(std::ceil(ex->total() * 15));
    const auto info = probe(dest, true);
    ASSERT_TRUE(info.is_object());
    EXPECT_EQ(info["streams"][0]["width"], 960);
    EXPECT_EQ(info["streams"][0]["height"], 540);
    const auto& packets = info["packets"];
    ASSERT_EQ(int(packets.size()), n);
    // Delays in hundredths: 6, 7, 7, ... so that every 15 frames last 1 s.
    int sum = 0;
    // Stops one short because a delay is measured to the next packet. A frame should last 6.67
    // hundredths, which a GIF cannot store; 6 + 7 + 7 = 20 for three frames brings fifteen to
    // exactly 100.
    for (int i = 0; i + 1 < n; ++i) {
        const int d = packets[i + 1]["pts"].get<int>() - packets[i]["pts"].get<int>();
        EXPECT_EQ(d, i % 3 == 0 ? 6 : 7) << "frame " << i;
        if (i < 15) sum += d;
    }
    EXPECT_EQ(sum, 100);
    // Loops forever: the application extension with a loop count of 0.
    const std::string bytes = readAll(dest);
    const auto at = bytes.find("NETSCAPE2.0");
    // Must stop the test here, because the offset below is computed from the position found.
    ASSERT_NE(at, std::string::npos);
    // The marker is 11 characters long, so the bytes compared follow it directly. The explicit
    // length of 4 is needed because the expected bytes include zeros, where a plain C string would
    // end.
    EXPECT_EQ(bytes.substr(at + 11, 4), std::string("\x03\x01\x00\x00", 4));

    // Frame i shows the source frame at i / 15 s; no webcam bubble is drawn.
    auto frames = readFrames(dest, true);
    ASSERT_EQ(int(frames.size()), n);
    const int bx = int(dims.videoOffX + centre.x * dims.videoW), by = int(dims.videoOffY + centre.y * dims.videoH);
    for (int i = 0; i < n; ++i) {
        // One GIF frame spans 60 / 15 = 4 source frames, so the last, number 59, shows source
        // frame 236.
        EXPECT_EQ(frames[i].barcode, 4 * i) << "frame " << i;
        const QRgb c = frames[i].image.pixel(bx, by);
        EXPECT_TRUE(near(c, 0xff000000, 30) || near(c, 0xffffffff, 30)) << "frame " << i << std::hex << " " << c;
    }
    EXPECT_TRUE(partialFiles(out.path()).empty());
}

// Cancelling keeps what stood at the destination and leaves nothing else.
TEST(Exporter, CancelEndsWithCode10AndKeepsTheOldFile) {
    struct Case {
        ExportFormat format;
        bool beforeStart;
    };
    // Both formats are cancelled once during the export and once before it starts. Each case gets
    // a fresh TempDir, so a leftover partial file is blamed on the case that made it.
    for (const Case c : {Case{ExportFormat::mp4, false}, Case{ExportFormat::gif, false}, Case{ExportFormat::gif, true},
                         Case{ExportFormat::mp4, true}}) {
        SCOPED_TRACE(std::string(c.format == ExportFormat::gif ? "gif" : "mp4") +
                     (c.beforeStart ? " before start" : ""));
        TempDir out;
        const fs::path dest = out.path() / "take.out";
        { std::ofstream(dest) << "an older export"; }
        EditorSettings s;
        s.exportFormat = c.format;
        s.exportResolution = ExportResolution::p720;
        auto ex = exporterFor(s);
        // Set before run() is called: the export must still report its end through the completion
        // callback, or runExport() would wait until its timeout.
        if (c.beforeStart) ex->cancelled = true;
        // The first progress report requests the cancel, so the export has already begun when it
        // sees the flag.
        auto outcome = runExport(ex, dest, [](Exporter& e, double) { e.cancelled = true; });
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), 10);
        EXPECT_EQ(outcome.error->message(), "Export cancelled");
        EXPECT_EQ(outcome.completions, 1);
        // Comparing the content, not just the file's existence, also catches an export that
        // truncated or partly overwrote the old file.
        EXPECT_EQ(readAll(dest), "an older export");
        EXPECT_TRUE(partialFiles(out.path()).empty());
    }
}

TEST(Exporter, FailuresReportTheirCodesAndTouchNothing) {
    TempDir dir;
    const fs::path audioOnly = dir.path() / "audio-only.mp4";
    // A readable movie with sound only, so this case fails for want of a video track and not for
    // being unreadable.
    run("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i sine=d=1 -c:a aac \"" + audioOnly.string() + "\"");
    const fs::path corrupt = dir.path() / "corrupt.mp4";
    {
        std::ofstream f(corrupt, std::ios::binary);
        // A fixed formula fills the file, so every run sees the same unreadable bytes. The largest
        // product, 49999 * 7919, still fits in a 32-bit int.
        for (int i = 0; i < 50000; ++i) f.put(char((i * 7919) % 251));
    }
    const fs::path screen = recordingFolder() / "screen.mp4";
    // Taken before any export, because the last case aims at this very file; the end of the test
    // compares against it.
    const std::string screenBytes = readAll(screen);

    VantrelMeta meta = Session::load(recordingFolder())->meta;
    VantrelMeta longMeta = meta;
    // With a trim start of 6 s the edit keeps 6 to 10 s, which is valid by the metadata but lies
    // past the last real frame. The export therefore finds nothing to write.
    longMeta.duration = 10;  // the video ends at 4 s

    struct Case {
        const char* name;
        fs::path video;
        VantrelMeta meta;
        double trimStart;
        ExportFormat format;
        fs::path dest;
        int code;
        std::string message;
    };
    const fs::path okDest = dir.path() / "out.mp4";
    // The same cause can have a different code per format: a missing destination folder gives 13
    // for MP4 and 18 for GIF. The last case spells the source path with an extra "." component, so
    // comparing the path strings alone would not recognise it.
    const Case cases[] = {
        {"no video track", audioOnly, meta, 0, ExportFormat::mp4, okDest, 11, "The recording has no video track"},
        {"corrupt movie", corrupt, meta, 0, ExportFormat::mp4, okDest, 12, "Could not read the recording"},
        {"corrupt movie, gif", corrupt, meta, 0, ExportFormat::gif, okDest, 12, "Could not read the recording"},
        {"unwritable destination", screen, meta, 0, ExportFormat::mp4, dir.path() / "missing" / "out.mp4", 13,
         "Could not start writing"},
        {"unwritable gif", screen, meta, 0, ExportFormat::gif, dir.path() / "missing" / "out.gif", 18,
         "Could not create the GIF"},
        {"no frame in the edit", screen, longMeta, 6, ExportFormat::mp4, okDest, 14, "Could not write a video frame"},
        {"no frame in the edit, gif", screen, longMeta, 6, ExportFormat::gif, okDest, 14,
         "Could not write a video frame"},
        {"the recording's own video", screen, meta, 0, ExportFormat::mp4, recordingFolder() / "." / "screen.mp4", 13,
         "Could not start writing (the destination is one of the recording's own files)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorSettings s;
        s.exportFormat = c.format;
        s.exportResolution = ExportResolution::p720;
        s.trimStart = c.trimStart;
        // Derives the clock from the case's own metadata and trim, so the long recording really
        // asks for the range beyond the video.
        const auto keep = TimelineEdit::keepRanges(c.meta.duration, s.trimStart, s.trimEnd, s.removedRanges);
        auto ex =
            std::make_shared<Exporter>(c.video, std::nullopt, std::nullopt, c.meta, s, OutputClock::make(keep, 1, {}));
        auto outcome = runExport(ex, c.dest);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), c.code);
        EXPECT_EQ(outcome.error->message(), c.message);
        // All cases share this destination or fail elsewhere, so it must be absent after every one
        // of them; a file left by one case would also fail those that follow.
        EXPECT_FALSE(fs::exists(okDest));
        EXPECT_TRUE(partialFiles(dir.path()).empty());
        // The recording folder is searched as well because the last case's destination lies inside
        // it.
        EXPECT_TRUE(partialFiles(recordingFolder()).empty());
    }
    EXPECT_EQ(readAll(screen), screenBytes);
}

}  // namespace
}  // namespace vantrel::test

namespace vantrel::test {
namespace {

// The GIF canvas shrinks in steps until its long side is at most 960 pixels.
TEST(Exporter, GifCanvasSteps) {
    // A width of 0 marks a case without an exact expected size; only the limits on the long side
    // apply to it.
    struct Case {
        AspectRatio aspect;
        double padding;
        WindowFrame frame;
        ExportResolution resolution;
        double w, h;
    };
    const Case cases[] = {
        {AspectRatio::wide, 0, WindowFrame::none, ExportResolution::p1080, 960, 540},
        {AspectRatio::wide, 10, WindowFrame::none, ExportResolution::p1080, 960, 578},
        {AspectRatio::wide, 0, WindowFrame::none, ExportResolution::p720, 960, 540},
        // Padding and a window bar that do not shrink in proportion take more steps.
        {AspectRatio::vertical, 20, WindowFrame::macosLight, ExportResolution::p4k, 0, 0},
        {AspectRatio::square, 50, WindowFrame::macosDark, ExportResolution::p1440, 0, 0},
    };
    for (const Case& c : cases) {
        EditorSettings s;
        s.aspectRatio = c.aspect;
        s.padding = c.padding;
        s.windowFrame = c.frame;
        s.exportResolution = c.resolution;
        VantrelMeta meta;
        meta.width = 1920;
        meta.height = 1080;
        // The exporter is never run here, so the movie name is only a placeholder and an empty
        // clock will do. The size follows from the metadata and settings.
        Exporter ex("screen.mp4", std::nullopt, std::nullopt, meta, s, OutputClock{});
        const CanvasDims d = ex.gifDims();
        // Placed after gifDims() so that the trace can include the computed size along with the
        // inputs.
        SCOPED_TRACE(::testing::Message()
                     << int(c.aspect) << " padding " << c.padding << " -> " << d.canvasW << " x " << d.canvasH);
        // At most 960, and not much less: each step aims at 960.
        EXPECT_LE(std::max(d.canvasW, d.canvasH), 960);
        // The lower limit catches steps that overshoot: halving a long side of 1000 would give
        // 500, which the upper limit alone accepts. Taking the larger side matters for the
        // vertical case, where the height may be the long one.
        EXPECT_GT(std::max(d.canvasW, d.canvasH), 900);
        if (c.w > 0) {
            EXPECT_EQ(d.canvasW, c.w);
            EXPECT_EQ(d.canvasH, c.h);
        }
    }
}

}  // namespace
}  // namespace vantrel::test
