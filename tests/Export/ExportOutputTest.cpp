// What the finished file looks like from outside: the index ahead of the
// media data, the drawn pointer on the smoothed path, the follow window with
// the pointer, a title card darkening the zoomed video whole, callouts and
// spotlights on their target under a crop and a zoom, and no export ever
// taking the place of a file of the recording.
#include "ExportTestSupport.h"

#include "Platform/Media/MovieReader.h"
#include "Support/PointingMarks.h"
#include "Timeline/FollowPath.h"
#include "Timeline/SmoothedPath.h"

#include <cmath>
#include <fstream>
#include <map>

namespace vantrel::test {
namespace {

// The four-letter types of a file's top-level boxes, in order.
std::vector<std::string> topLevelBoxes(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file, std::ios::binary);
    const uint64_t size = fs::file_size(file);
    uint64_t at = 0;
    while (at + 8 <= size) {
        unsigned char head[16] = {};
        in.seekg(std::streamoff(at));
        in.read(reinterpret_cast<char*>(head), 16);
        uint64_t len = (uint64_t(head[0]) << 24) | (uint64_t(head[1]) << 16) | (uint64_t(head[2]) << 8) | head[3];
        if (len == 1)
            for (int i = 8; i < 16; ++i) len = (len << 8 | head[i]) & (i == 8 ? 0xff : ~uint64_t(0));
        if (len == 0) len = size - at;
        if (len < 8) break;
        out.emplace_back(reinterpret_cast<const char*>(head + 4), 4);
        at += len;
    }
    return out;
}

std::map<std::string, std::string> folderBytes(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out[e.path().filename()] = readAll(e.path());
    return out;
}

// A copy of the export tests' recording with a project file, so that it can
// be exported onto.
fs::path recordingCopy(const TempDir& dir) {
    const fs::path copy = dir.path() / "20260101-120000";
    fs::copy(recordingFolder(), copy, fs::copy_options::recursive);
    EditorSettings project;
    EXPECT_TRUE(project.save(copy));
    EXPECT_TRUE(fs::exists(copy / "project.json"));
    return copy;
}

TEST(ExportOutput, TheIndexComesBeforeTheMediaData) {
    TempDir out;
    EditorSettings s;
    s.exportResolution = ExportResolution::p720;
    s.trimEnd = 3;  // one second is enough
    auto ex = Exporter::make(*Session::load(recordingFolder()), s);
    const fs::path dest = out.path() / "short.mp4";
    auto outcome = runExport(ex, dest);
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    const auto boxes = topLevelBoxes(dest);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    EXPECT_LT(moov, mdat);
}

// Each file of the recording, movies, metadata and project alike, is refused
// as a destination in both formats, and the folder stays byte for byte as it
// was.
TEST(ExportOutput, NoFileOfTheRecordingIsReplaced) {
    TempDir dir;
    const fs::path folder = recordingCopy(dir);
    const auto before = folderBytes(folder);
    for (const char* name : {"screen.mp4", "webcam.mov", "mic.m4a", "vantrel.meta.json", "project.json"}) {
        for (ExportFormat format : {ExportFormat::mp4, ExportFormat::gif}) {
            SCOPED_TRACE(std::string(name) + (format == ExportFormat::gif ? " as gif" : " as mp4"));
            EditorSettings s;
            s.exportFormat = format;
            s.exportResolution = ExportResolution::p720;
            auto ex = Exporter::make(*Session::load(folder), s);
            auto outcome = runExport(ex, folder / name);
            EXPECT_TRUE(isExportError(outcome.error, format == ExportFormat::gif ? ExportError::cannotCreateGif
                                                                                 : ExportError::cannotStartWriting));
            EXPECT_EQ(folderBytes(folder), before);
        }
    }
    // A new file beside them is an ordinary destination.
    EditorSettings s;
    s.exportResolution = ExportResolution::p720;
    s.trimEnd = 3.5;
    auto outcome = runExport(Exporter::make(*Session::load(folder), s), folder / "export.mp4");
    EXPECT_FALSE(outcome.error) << outcome.error->message();
}

TEST(ExportOutput, ErrorsHaveOneMessageEach) {
    EXPECT_EQ(exportError(ExportError::cancelled).code(), 10);
    EXPECT_EQ(exportError(ExportError::cancelled).message(), "Export cancelled");
    EXPECT_EQ(exportError(ExportError::cannotFinishGif).code(), 19);
    EXPECT_EQ(exportError(ExportError::cannotStartWriting, "why").message(), "Could not start writing (why)");
    EXPECT_TRUE(isExportError(exportError(ExportError::noVideoTrack), ExportError::noVideoTrack));
    EXPECT_FALSE(isExportError(std::nullopt, ExportError::noVideoTrack));
}

// A 2 s recording whose picture tells where on the source each pixel came
// from (red rises from left to right), with a pointer that jumps from the
// left to the right at 0.8 s.
struct PointerRecording {
    fs::path folder;
    std::vector<CursorSample> samples;
};

const PointerRecording& pointerRecording() {
    static TempDir dir;
    static PointerRecording rec;
    if (!rec.folder.empty()) return rec;
    rec.folder = dir.path() / "20260101-130000";
    fs::create_directories(rec.folder);
    MovieWriterOptions o;
    o.width = 640;
    o.height = 360;
    o.fpsNum = 60;
    o.quality = 10;
    auto w = MovieWriter::create((rec.folder / "screen.mp4").string(), o);
    EXPECT_TRUE(w.ok());
    QImage picture(640, 360, QImage::Format_RGB32);
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) picture.setPixel(x, y, qRgb(x * 255 / 639, 200, 200));
    for (int i = 0; i < 120; ++i) EXPECT_TRUE(w.value()->addFrame(picture));
    EXPECT_FALSE(w.value()->finish());
    for (int i = 0; i <= 120; ++i) {
        const double t = i / 60.0;
        rec.samples.push_back({t, t < 0.8 ? 0.15 : 0.85, 0.5, std::string("arrow")});
    }
    VantrelMeta meta;
    meta.duration = 2;
    meta.width = 640;
    meta.height = 360;
    meta.cursorPositions = rec.samples;
    EXPECT_TRUE(meta.save(rec.folder));
    return rec;
}

std::vector<VideoFrame> framesOf(const fs::path& file) {
    std::vector<VideoFrame> out;
    auto reader = MovieReader::open(file.string());
    EXPECT_TRUE(reader.ok());
    if (reader)
        while (auto f = reader.value()->nextFrame()) out.push_back(*f);
    return out;
}

// Where the drawn arrow is: the middle of its dark pixels inside the video's
// rectangle of the canvas, as a source fraction. The arrow's picture is
// centred on the pointer and about 0.017 of the video's width high.
std::optional<QPointF> arrowAt(const QImage& canvas, const CanvasDims& d) {
    int minX = canvas.width(), minY = canvas.height(), maxX = -1, maxY = -1;
    for (int y = int(d.videoOffY); y < int(d.videoOffY + d.videoH); ++y)
        for (int x = int(d.videoOffX); x < int(d.videoOffX + d.videoW); ++x) {
            const QRgb p = canvas.pixel(x, y);
            if (qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
    if (maxX < 0) return std::nullopt;
    return QPointF(((minX + maxX) / 2.0 - d.videoOffX) / d.videoW, ((minY + maxY) / 2.0 - d.videoOffY) / d.videoH);
}

TEST(ExportOutput, ThePointerIsDrawnOnTheSmoothedPath) {
    const auto& rec = pointerRecording();
    EditorSettings s;
    s.exportResolution = ExportResolution::p720;
    s.cursorSmoothing = CursorPresetName::slow;
    s.syntheticCursor = true;
    s.cursorPlayfulness = 0;  // upright, unstretched
    s.padding = 0;
    auto ex = Exporter::make(*Session::load(rec.folder), s);
    const CanvasDims dims = ex->mp4Dims();
    TempDir out;
    auto outcome = runExport(ex, out.path() / "pointer.mp4");
    ASSERT_FALSE(outcome.error) << outcome.error->message();

    const SmoothedPath smoothed = computeSmoothedPath(rec.samples, s.cursorSmoothing);
    const auto frames = framesOf(out.path() / "pointer.mp4");
    ASSERT_EQ(frames.size(), 120u);
    // Three moments where the smoothed pointer is far from the recorded one.
    int probed = 0;
    for (const auto& f : frames) {
        const auto want = smoothedPosition(f.time, smoothed);
        const auto raw = cursorAtTime(f.time, rec.samples);
        ASSERT_TRUE(want && raw);
        if (std::fabs(want->x - raw->x) < 0.15 || probed == 3) continue;
        if (probed > 0 && f.time < 0.75) continue;  // spread them over the glide
        SCOPED_TRACE(f.time);
        const fs::path artifacts = fs::path(VANTREL_TEST_ARTIFACTS) / "export";
        fs::create_directories(artifacts);
        f.image.save(
            QString::fromStdString((artifacts / ("smoothed-pointer-" + std::to_string(probed) + ".png")).string()));
        const auto drawn = arrowAt(f.image, dims);
        ASSERT_TRUE(drawn);
        EXPECT_NEAR(drawn->x(), want->x, 0.025) << "the recorded pointer is at " << raw->x;
        EXPECT_NEAR(drawn->y(), want->y, 0.05);
        ++probed;
    }
    EXPECT_EQ(probed, 3);
}

TEST(ExportOutput, TheFollowWindowMovesWithThePointer) {
    const auto& rec = pointerRecording();
    EditorSettings s;
    s.exportResolution = ExportResolution::p720;
    s.aspectRatio = AspectRatio::vertical;
    s.cursorFollow = true;
    s.padding = 0;
    auto ex = Exporter::make(*Session::load(rec.folder), s);
    ASSERT_TRUE(ex->renderer.followPath());
    const CanvasDims dims = ex->mp4Dims();
    TempDir out;
    auto outcome = runExport(ex, out.path() / "follow.mp4");
    ASSERT_FALSE(outcome.error) << outcome.error->message();

    const SmoothedPath follow = computeFollowPath(rec.samples, 16.0 / 9.0, 9.0 / 16.0, 0.5, 0.5);
    const auto frames = framesOf(out.path() / "follow.mp4");
    ASSERT_EQ(frames.size(), 120u);
    // The source column at the middle of the picture, read from its red.
    auto shownX = [&](const QImage& canvas) {
        return qRed(canvas.pixel(int(dims.videoOffX + dims.videoW / 2), int(dims.videoOffY + dims.videoH * 0.9))) /
               255.0;
    };
    // The window is 0.32 of the source wide: its centre stays within
    // 0.16 .. 0.84 of it.
    const double early = shownX(frames[20].image), late = shownX(frames[110].image);
    EXPECT_NEAR(early, std::clamp(smoothedPosition(20 / 60.0, follow)->x, 0.16, 0.84), 0.04);
    EXPECT_NEAR(late, std::clamp(smoothedPosition(110 / 60.0, follow)->x, 0.16, 0.84), 0.04);
    EXPECT_GT(late - early, 0.4);
}

// A 640 x 360 recording at 60 fps in `folder`, every frame `picture`.
void writeStillRecording(const fs::path& folder, const QImage& picture, int frames) {
    fs::create_directories(folder);
    MovieWriterOptions o;
    o.width = 640;
    o.height = 360;
    o.fpsNum = 60;
    o.quality = 10;
    auto w = MovieWriter::create((folder / "screen.mp4").string(), o);
    ASSERT_TRUE(w.ok());
    for (int i = 0; i < frames; ++i) ASSERT_TRUE(w.value()->addFrame(picture));
    ASSERT_FALSE(w.value()->finish());
    VantrelMeta meta;
    meta.duration = frames / 60.0;
    meta.width = 640;
    meta.height = 360;
    ASSERT_TRUE(meta.save(folder));
}

// A 1 s white recording: any part of the video an overlay leaves undarkened
// shows bright.
fs::path whiteRecording(const TempDir& dir) {
    const fs::path folder = dir.path() / "20260101-140000";
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(Qt::white);
    writeStillRecording(folder, picture, 60);
    return folder;
}

TEST(ExportOutput, ATitleCardDarkensTheZoomedVideoWhole) {
    TempDir dir;
    const fs::path folder = whiteRecording(dir);
    // Padding 12 on a blue background, zoomed 1.5x towards the top left: the
    // zoomed video spills over its unzoomed place on every side.
    EditorSettings s;
    s.exportResolution = ExportResolution::p720;
    s.watermarkEnabled = false;
    s.padding = 12;
    s.backgroundType = BackgroundType::solid;
    s.backgroundColor = "#2060c0";
    s.zoomMarkers = {ZoomMarker{"z", 0, 1, 1.5, 0.05, 0.05}};
    OverlayItem title = sample(OverlayKind::titleCard);
    title.startTime = 0;
    title.endTime = 1;
    s.overlays = {title};
    auto ex = Exporter::make(*Session::load(folder), s);
    const CanvasDims d = ex->mp4Dims();
    TempDir out;
    auto outcome = runExport(ex, out.path() / "title.mp4");
    ASSERT_FALSE(outcome.error) << outcome.error->message();
    const auto frames = framesOf(out.path() / "title.mp4");
    ASSERT_EQ(frames.size(), 60u);

    // At 0.8 s the card is at rest (62 % black: white becomes 97) and the
    // zoom nearly full.
    const QImage& f = frames[48].image;
    const fs::path artifacts = fs::path(VANTREL_TEST_ARTIFACTS) / "export";
    fs::create_directories(artifacts);
    f.save(QString::fromStdString((artifacts / "zoomed-title-card.png").string()));
    const QRectF V(d.videoOffX, d.videoOffY, d.videoW, d.videoH);
    const double u = std::min(d.videoW, d.videoH) / 100;
    // The band left of the unzoomed place shows the darkened video, not the
    // background (the zoom is on) and not white (it is darkened).
    const QRgb band = f.pixel(int(V.left() - 10), int(V.center().y()));
    EXPECT_LT(std::max({qRed(band), qGreen(band), qBlue(band)}), 130);
    EXPECT_LT(std::abs(qBlue(band) - qRed(band)), 40) << "background where the zoomed video should be";
    // Nowhere outside the title's block is the white video left bright (the
    // blue background is never that bright in all three channels).
    int missed = 0;
    QPoint first;
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) {
            if (std::abs(y + 0.5 - V.center().y()) < 20 * u && std::abs(x + 0.5 - V.center().x()) < 0.42 * V.width())
                continue;
            const QRgb p = f.pixel(x, y);
            if (std::min({qRed(p), qGreen(p), qBlue(p)}) > 130 && !missed++) first = {x, y};
        }
    EXPECT_EQ(missed, 0) << "video left bright, first at (" << first.x() << ", " << first.y() << ")";
}

// The pointing overlays in exported files, MP4 and GIF, with a crop and
// without, first unzoomed and then under a held zoom: the callout's dot and
// the spotlight's hole lie within 2 px of where the same file shows the
// target, a magenta block of the white recording, in a frame of the same
// zoom without overlays.
TEST(ExportOutput, CalloutAndSpotlightAimAtTheTargetTheFrameShows) {
    TempDir dir;
    const QPointF target(396.0 / 640, 162.0 / 360);  // the block's centre, on whole pixels
    const fs::path folder = dir.path() / "20260101-150000";
    writeStillRecording(folder, pictureWithMarker(640, 360, target, 12), 276);
    ASSERT_FALSE(HasFatalFailure());
    // Each phase: a frame without overlays, then a settled callout, then a
    // settled spotlight. The zoom starts at 1.8 s and holds from 2.8 s.
    struct Phase {
        const char* name;
        double bare, callout, spotlight;
    };
    const Phase phases[] = {{"unzoomed", 2 / 15.0, 0.6, 1.4}, {"zoomed", 43 / 15.0, 3.4, 4.2}};
    auto overlay = [&](OverlayKind kind, double start) {
        OverlayItem item = sample(kind);
        item.startTime = start;
        item.endTime = start + 0.8;
        item.x = target.x();
        item.y = target.y();
        if (kind == OverlayKind::spotlight) item.title.clear();  // a white caption would read as the hole
        return item;
    };
    struct Setup {
        const char* name;
        std::optional<CropRect> crop;
        QPointF zoomAt;
    };
    const Setup setups[] = {{"crop", CropRect{0.2, 0.08, 0.74, 0.86}, {0.6, 0.5}},
                            {"uncropped", std::nullopt, {0.55, 0.45}}};
    for (const Setup& setup : setups)
        for (ExportFormat format : {ExportFormat::mp4, ExportFormat::gif}) {
            const std::string name = std::string(setup.name) + (format == ExportFormat::gif ? ".gif" : ".mp4");
            SCOPED_TRACE(name);
            EditorSettings s;
            s.exportFormat = format;
            s.exportResolution = ExportResolution::p720;
            s.watermarkEnabled = false;
            s.padding = 8;
            s.backgroundType = BackgroundType::solid;
            s.backgroundColor = "#1a2030";
            s.crop = setup.crop;
            s.zoomMarkers = {ZoomMarker{"z", 1.8, 2.8, 2, setup.zoomAt.x(), setup.zoomAt.y()}};
            s.overlays = {overlay(OverlayKind::callout, 0.2), overlay(OverlayKind::spotlight, 1.0),
                          overlay(OverlayKind::callout, 2.95), overlay(OverlayKind::spotlight, 3.75)};
            auto ex = Exporter::make(*Session::load(folder), s);
            const CanvasDims d = format == ExportFormat::gif ? ex->gifDims() : ex->mp4Dims();
            const double u = std::min(d.videoW, d.videoH) / 100;
            TempDir out;
            auto outcome = runExport(ex, out.path() / name);
            ASSERT_FALSE(outcome.error) << outcome.error->message();
            const auto frames = framesOf(out.path() / name);
            ASSERT_FALSE(frames.empty());
            auto frameAt = [&](double t) -> const QImage& {
                const auto nearest = std::min_element(frames.begin(), frames.end(), [&](const auto& a, const auto& b) {
                    return std::abs(a.time - t) < std::abs(b.time - t);
                });
                EXPECT_LT(std::abs(nearest->time - t), 0.02);
                return nearest->image;
            };
            const fs::path artifacts = fs::path(VANTREL_TEST_ARTIFACTS) / "export";
            fs::create_directories(artifacts);
            for (const Phase& phase : phases) {
                SCOPED_TRACE(phase.name);
                const auto marker = markerAt(frameAt(phase.bare));
                ASSERT_TRUE(marker) << "the file does not show the target";
                const QImage& callout = frameAt(phase.callout);
                const QImage& spotlight = frameAt(phase.spotlight);
                const std::string stem = "aim-" + name + "-" + phase.name;
                callout.save(QString::fromStdString((artifacts / (stem + "-callout.png")).string()));
                spotlight.save(QString::fromStdString((artifacts / (stem + "-spotlight.png")).string()));
                const auto dot = calloutDotAt(callout, u), hole = spotlightHoleAt(spotlight);
                ASSERT_TRUE(dot && hole);
                EXPECT_LT(std::hypot(dot->x() - marker->x(), dot->y() - marker->y()), 2)
                    << "dot at (" << dot->x() << ", " << dot->y() << "), target shown at (" << marker->x() << ", "
                    << marker->y() << ")";
                EXPECT_LT(std::hypot(hole->x() - marker->x(), hole->y() - marker->y()), 2)
                    << "hole at (" << hole->x() << ", " << hole->y() << ")";
            }
        }
}

}  // namespace
}  // namespace vantrel::test
