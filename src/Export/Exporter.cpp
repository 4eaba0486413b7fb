#include "Export/Exporter.h"

#include "Timeline/TimelineEdit.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A hidden file beside the destination that the writers fill; it takes the
// destination's name only when the export is complete.
struct PartialFile {
    fs::path path;
    bool kept = false;
    ~PartialFile() {
        if (!path.empty() && !kept) {
            std::error_code ec;
            fs::remove(path, ec);
        }
    }
};

bool makePartialFile(const fs::path& destination, PartialFile& out) {
    fs::path folder = destination.parent_path();
    if (folder.empty()) folder = ".";
    std::string pattern = (folder / ".vantrel-export-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; an exported movie is an ordinary file.
    ::fchmod(fd, 0644);
    ::close(fd);
    out.path = pattern;
    return true;
}

bool syncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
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

Exporter::~Exporter() = default;

std::shared_ptr<Exporter> Exporter::make(const Session& session, EditorSettings settings) {
    const VantrelMeta& m = session.meta;
    std::optional<fs::path> webcam;
    if (m.webcam) webcam = session.directory / *m.webcam;
    const auto keep =
        TimelineEdit::keepRanges(m.duration, settings.trimStart, settings.trimEnd, settings.removedRanges);
    OutputClock clock = OutputClock::make(keep, settings.playbackSpeed, settings.speedRanges);
    return std::make_shared<Exporter>(session.directory / m.video, std::move(webcam), session.micURL(), m,
                                      std::move(settings), std::move(clock));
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
    std::shared_ptr<Exporter> self;
    try {
        self = shared_from_this();
    } catch (const std::bad_weak_ptr&) {
        // Not shared: the caller keeps it alive for the run.
    }
    Exporter* me = this;
    std::thread([self, me, to, progress = std::move(progress), completion = std::move(completion)] {
        auto result = me->runHere(to, progress);
        if (completion) completion(std::move(result));
    }).detach();
}

std::optional<VantrelError> Exporter::runHere(const fs::path& to, const Progress& progress) {
    const bool gif = settings.exportFormat == ExportFormat::gif;
    const int createCode = gif ? 18 : 13;
    const char* createMessage = gif ? "Could not create the GIF" : "Could not start writing";

    // Never write over the recording itself: the export would read the file
    // it is replacing.
    for (const auto* own : {&videoURL, webcamURL ? &*webcamURL : nullptr, micURL ? &*micURL : nullptr}) {
        if (own && isSameFile(to, *own))
            return error(createCode,
                         std::string(createMessage) + " (the destination is one of the recording's own files)");
    }
    std::error_code ec;
    if (fs::is_directory(to, ec))
        return error(createCode, std::string(createMessage) + " (the destination is a folder)");

    PartialFile partial;
    try {
        if (!makePartialFile(to, partial)) return error(createCode, createMessage);
        if (gif) writeGIF(partial.path, progress);
        else writeMP4(partial.path, progress);
    } catch (const VantrelError& e) {
        return e;
    } catch (const std::exception& e) {
        return error(gif ? 19 : 16, std::string(gif ? "Could not finish the GIF" : "Export failed while finishing") +
                                        " (" + e.what() + ")");
    }
    if (cancelled.load()) return error(10, "Export cancelled");
    // On disk before it takes the place of an older export, so that a crash
    // right after cannot leave an empty file where a good one stood.
    std::error_code rc;
    if (!syncFile(partial.path)) rc = std::make_error_code(std::errc::io_error);
    if (!rc) fs::rename(partial.path, to, rc);
    if (rc) return error(gif ? 19 : 16, gif ? "Could not finish the GIF" : "Export failed while finishing");
    partial.kept = true;
    syncFile(partial.path.parent_path().empty() ? fs::path(".") : partial.path.parent_path());
    return std::nullopt;
}

}  // namespace vantrel
