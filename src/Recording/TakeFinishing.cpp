#include "Recording/TakeFinishing.h"

#include "Platform/Media/AudioDecoder.h"
#include "Platform/Media/MovieReader.h"
#include "Recorder/RecorderProcess.h"

#include <QtCore/QProcess>

#include <cmath>

namespace vantrel::TakeFinishing {

namespace {
// Joining copies every part once: minutes only for takes of many hours.
constexpr int kJoinTimeoutMs = 30 * 60 * 1000;
}  // namespace

bool joinLeftParts(const std::filesystem::path& movie, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::exists(movie.string() + ".part1.mp4", ec)) return true;
    QProcess joiner;
    joiner.setProcessChannelMode(QProcess::SeparateChannels);
    joiner.setStandardInputFile(QProcess::nullDevice());
    joiner.start(QString::fromStdString(RecorderProcess::binaryURL().string()),
                 {QStringLiteral("--join"), QString::fromStdString(movie.string())});
    if (!joiner.waitForStarted() || !joiner.waitForFinished(kJoinTimeoutMs)) {
        joiner.kill();
        joiner.waitForFinished();
        if (error) *error = "the capture program could not join the paused parts";
        return false;
    }
    if (joiner.exitStatus() == QProcess::NormalExit && joiner.exitCode() == 0) return true;
    if (error) *error = QString::fromUtf8(joiner.readAllStandardError()).trimmed().toStdString();
    return false;
}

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
