#include "Recording/TakeFinishing.h"

#include "Platform/Media/AudioDecoder.h"
#include "Platform/Media/MovieReader.h"

#include <cmath>

namespace vantrel::TakeFinishing {

std::optional<Movie> probeMovie(const std::filesystem::path& file) {
    auto reader = MovieReader::open(file.string());
    if (!reader) return std::nullopt;
    const VideoInfo& info = (*reader)->videoInfo();
    const double duration = std::isfinite(info.duration) && info.duration > 0 ? info.duration : 0;
    return Movie{duration, info.width, info.height, info.hasAudio};
}

bool readsAsMedia(const std::filesystem::path& file, bool audio) {
    if (audio) return bool(AudioDecoder::open(file.string()));
    return bool(MovieReader::open(file.string()));
}

VantrelMeta metadata(const RecorderResult& result, const std::optional<Movie>& movie, bool soundExpected) {
    VantrelMeta meta;
    meta.version = 1;
    meta.video = "screen.mp4";
    meta.duration = result.duration;
    meta.width = result.width;
    meta.height = result.height;
    meta.displaySurface = "monitor";
    meta.cliCursorBaked = false;
    // What was recorded, not what the options say: the movie itself tells
    // whether it carries sound and how large it is.
    meta.hasAudio = movie ? movie->hasAudio : soundExpected;
    if (movie && movie->width > 0 && movie->height > 0) {
        meta.width = movie->width;
        meta.height = movie->height;
    }
    meta.cursorPositions = result.cursorPositions;
    meta.clickTimestamps = result.clickTimestamps;
    meta.clickPositions = result.clickPositions;
    meta.zoomTimestamps = result.zoomTimestamps;
    meta.keyTimestamps = result.keyTimestamps;
    meta.scrollTimestamps = result.scrollTimestamps;
    return meta;
}

std::optional<double> webcamOffset(std::optional<double> screenHostT0, std::optional<double> cameraFirstHostTime,
                                   std::optional<double> captureStartedAt, std::optional<double> cameraStartedAt) {
    if (screenHostT0 && cameraFirstHostTime) return *screenHostT0 - *cameraFirstHostTime;
    if (captureStartedAt && cameraStartedAt) return *captureStartedAt - *cameraStartedAt;
    return std::nullopt;
}

}  // namespace vantrel::TakeFinishing
