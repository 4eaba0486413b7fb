#include "Export/Exporter.h"

#include "Timeline/TimelineEdit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// The recording's own media, compared by canonical path so that links and
// "./" spellings of the same file are caught too.
bool isSameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec1, ec2;
    const fs::path ca = fs::weakly_canonical(a, ec1), cb = fs::weakly_canonical(b, ec2);
    if (!ec1 && !ec2 && ca == cb) return true;
    std::error_code ec;
    return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

// Whether `file` lies inside `folder` (at any depth), links resolved.
bool isInside(const fs::path& file, const fs::path& folder) {
    std::error_code ec1, ec2;
    const fs::path f = fs::weakly_canonical(file, ec1), d = fs::weakly_canonical(folder, ec2);
    if (ec1 || ec2 || d.empty()) return false;
    auto fi = f.begin();
    for (auto di = d.begin(); di != d.end(); ++di, ++fi) {
        if (di->empty()) continue;  // a trailing separator
        if (fi == f.end() || *fi != *di) return false;
    }
    return fi != f.end();
}

}  // namespace

Exporter::Exporter(fs::path videoURL_, std::optional<fs::path> webcamURL_, std::optional<fs::path> micURL_,
                   VantrelMeta meta_, EditorSettings settings_, OutputClock clock_)
    : videoURL(std::move(videoURL_)),
      webcamURL(std::move(webcamURL_)),
      micURL(std::move(micURL_)),
      meta(std::move(meta_)),
      settings(std::move(settings_)),
      clock(std::move(clock_)),
      renderer(meta, settings) {}

Exporter::~Exporter() {
    // A run nobody waited for ends on its own: its thread holds the exporter
    // until its very end, so here it is letting go of it or has just done so.
    if (thread_.joinable()) thread_.detach();
}

std::shared_ptr<Exporter> Exporter::make(const Session& session, EditorSettings settings,
                                         std::optional<PointerPaths> paths) {
    const VantrelMeta& m = session.meta;
    const auto keep =
        TimelineEdit::keepRanges(m.duration, settings.trimStart, settings.trimEnd, settings.removedRanges);
    // A speed below a quarter (or not a number) would stretch the output without end.
    const double speed = settings.playbackSpeed >= 0.25 ? settings.playbackSpeed : 0.25;
    OutputClock clock = OutputClock::make(keep, speed, settings.speedRanges);
    auto ex = std::make_shared<Exporter>(session.directory / m.video, session.webcamURL(), std::nullopt, m,
                                         std::move(settings), std::move(clock));
    if (!paths) {
        // The aspect of the part of the recording the edit shows.
        const CropRect crop = ex->renderer.userCrop();
        const double videoAspect =
            ex->renderer.sourceW() * crop.width / std::max(ex->renderer.sourceH() * crop.height, 1.0);
        paths = PointerPaths::compute(m.cursorPositions, ex->settings, videoAspect);
    }
    ex->renderer.setSmoothedPath(std::move(paths->smoothed));
    ex->renderer.setFollowPath(std::move(paths->follow));
    return ex;
}

int Exporter::baseSize(ExportResolution r) {
    switch (r) {
        case ExportResolution::p720: return 1280;
        case ExportResolution::p1080: return 1920;
        case ExportResolution::p1440: return 2560;
        case ExportResolution::p4k: return 3840;
    }
    return 1920;
}

int64_t Exporter::bitRate(ExportResolution r) {
    switch (r) {
        case ExportResolution::p720: return 12'000'000;
        case ExportResolution::p1080: return 28'000'000;
        case ExportResolution::p1440: return 45'000'000;
        case ExportResolution::p4k: return 70'000'000;
    }
    return 28'000'000;
}

VantrelError Exporter::error(int code, std::string message) { return VantrelError(code, std::move(message)); }

CanvasDims Exporter::mp4Dims() const { return renderer.dims(baseSize(settings.exportResolution)); }

CanvasDims Exporter::gifDims() const {
    double base = baseSize(settings.exportResolution);
    CanvasDims d = renderer.dims(base);
    double longSide = std::max(d.canvasW, d.canvasH);
    // Each step scales the base by the overshoot and takes 2 more pixels off
    // from the second step on, for canvases whose padding or window bar does
    // not shrink in proportion.
    for (int k = 0; longSide > 960; k += 2) {
        base = std::floor(base * 960 / longSide) - k;
        if (!(base > 64)) break;
        d = renderer.dims(base);
        longSide = std::max(d.canvasW, d.canvasH);
    }
    return d;
}

std::unique_ptr<FrameRenderer> Exporter::newRenderer() {
    if (makeRenderer) return makeRenderer();
    auto r = std::make_unique<FrameRenderer>(meta, settings);
    r->setSmoothedPath(renderer.smoothedPath());
    r->setFollowPath(renderer.followPath());
    return r;
}

void Exporter::run(const fs::path& to, Progress progress, Completion completion) {
    // The thread holds the exporter itself, never a bare pointer to it.
    const std::shared_ptr<Exporter> self = weak_from_this().lock();
    if (!self) {
        const bool gif = settings.exportFormat == ExportFormat::gif;
        if (completion)
            completion(exportError(gif ? ExportError::cannotCreateGif : ExportError::cannotStartWriting,
                                   "the exporter is not shared"));
        return;
    }
    thread_ = std::thread([self, to, progress = std::move(progress), completion = std::move(completion)] {
        auto result = self->runHere(to, progress);
        if (completion) completion(std::move(result));
    });
}

void Exporter::wait() {
    if (thread_.joinable()) thread_.join();
}

std::optional<VantrelError> Exporter::refusal(const fs::path& to) const {
    const bool gif = settings.exportFormat == ExportFormat::gif;
    const ExportError cannotCreate = gif ? ExportError::cannotCreateGif : ExportError::cannotStartWriting;
    // Never write over the recording itself: not its movies (the export reads
    // the file it would replace), nor any other file of its folder (its
    // metadata or project replaced by a movie loses the recording).
    const fs::path folder = videoURL.parent_path().empty() ? fs::path(".") : videoURL.parent_path();
    std::error_code ec;
    bool own = fs::exists(to, ec) && isInside(to, folder);
    for (const auto* file : {&videoURL, webcamURL ? &*webcamURL : nullptr, micURL ? &*micURL : nullptr})
        own = own || (file && isSameFile(to, *file));
    if (own) return exportError(cannotCreate, "the destination is one of the recording's own files");
    if (fs::is_directory(to, ec)) return exportError(cannotCreate, "the destination is a folder");
    return std::nullopt;
}

std::optional<VantrelError> Exporter::runHere(const fs::path& to, const Progress& progress) {
    if (auto refused = refusal(to)) return refused;
    const bool gif = settings.exportFormat == ExportFormat::gif;
    try {
        if (gif) writeGIF(to, progress);
        else writeMP4(to, progress);
    } catch (const VantrelError& e) {
        return e;
    } catch (const std::exception& e) {
        return exportError(gif ? ExportError::cannotFinishGif : ExportError::failedWhileFinishing, e.what());
    }
    if (cancelled.load()) return exportError(ExportError::cancelled);
    return std::nullopt;
}

}  // namespace vantrel
