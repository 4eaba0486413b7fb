#include "Recording/TakeFinishing.h"

#include "Platform/Media/AudioDecoder.h"
#include "Platform/Media/MovieReader.h"
#include "Recorder/RecorderProcess.h"
#include "Recording/TakeJournal.h"
#include "Recording/TakeLock.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <vector>

namespace vantrel::TakeFinishing {

namespace fs = std::filesystem;

namespace {
// Joining copies every part once: minutes only for takes of many hours.
constexpr int kJoinTimeoutMs = 30 * 60 * 1000;
// How often a running joiner is looked in on, for a quit.
constexpr int kJoinPollMs = 100;

// "<movie>.part<digits>.mp4", the names the capture program gives a paused
// take's parts.
bool isPartOf(const std::string& name, const std::string& movie) {
    const std::string head = movie + ".part", tail = ".mp4";
    if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) return false;
    for (size_t i = head.size(); i < name.size() - tail.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// The number of a part's name, for a name isPartOf accepts; 0 for one too
// long to be ours.
long partNumber(const std::string& name, const std::string& movie) {
    const std::string digits = name.substr(movie.size() + 5, name.size() - movie.size() - 9);
    long n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return ec == std::errc() && end == digits.data() + digits.size() ? n : 0;
}

// The joiner takes "<movie>.part1.mp4" and the parts that follow it without a
// gap: parts an earlier join had to leave are numbered again from 1, in their
// order, so that a later try sees every one of them.
void renumberParts(const fs::path& movie) {
    const std::string name = movie.filename().string();
    std::vector<std::pair<long, std::string>> parts;
    std::error_code ec;
    for (fs::directory_iterator it(movie.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (!isPartOf(file, name)) continue;
        if (const long n = partNumber(file, name); n >= 1) parts.emplace_back(n, file);
    }
    std::sort(parts.begin(), parts.end());
    for (size_t i = 0; i < parts.size(); ++i) {
        const fs::path from = movie.parent_path() / parts[i].second;
        const fs::path to = movie.string() + ".part" + std::to_string(i + 1) + ".mp4";
        if (from == to || fs::exists(to, ec)) continue;
        fs::rename(from, to, ec);
    }
}
}  // namespace

std::string JoinReport::note() const {
    return std::to_string(joined) + " of " + std::to_string(parts) +
           " parts could be joined; the rest are in the folder";
}

int partsLeftBeside(const fs::path& movie) {
    int n = 0;
    std::error_code ec;
    const std::string name = movie.filename().string();
    for (fs::directory_iterator it(movie.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (isPartOf(it->path().filename().string(), name)) ++n;
    return n;
}

JoinReport joinLeftParts(const fs::path& movie, const TakeLock& lock, std::optional<int> knownParts,
                         const std::function<bool()>& stopped) {
    JoinReport report;
    const int left = partsLeftBeside(movie);
    report.parts = std::max(knownParts.value_or(1), 1 + left);
    report.joined = report.parts - left;
    if (left == 0) return report;
    renumberParts(movie);
    std::error_code ec;
    if (!fs::exists(movie.string() + ".part1.mp4", ec)) return report;  // only a first part set aside
    // The joined parts go: the count before the first try is kept for later ones.
    if (!knownParts) TakeJournal::noteParts(movie.parent_path(), report.parts);

    QProcess joiner;
    joiner.setProcessChannelMode(QProcess::SeparateChannels);
    joiner.setStandardInputFile(QProcess::nullDevice());
    // The joiner, and it alone, inherits the take's lock: a second launch
    // waits for it rather than start another on the same files, even when
    // this process is gone.
    const int fd = lock.descriptor();
    joiner.setChildProcessModifier([fd] { ::fcntl(fd, F_SETFD, 0); });
    joiner.start(QString::fromStdString(RecorderProcess::binaryURL().string()),
                 {QStringLiteral("--join"), QString::fromStdString(movie.string())});
    if (!joiner.waitForStarted()) {
        report.error = "the capture program could not be started to join the paused parts";
        return report;
    }
    QElapsedTimer clock;
    clock.start();
    while (!joiner.waitForFinished(kJoinPollMs) && joiner.state() != QProcess::NotRunning) {
        const bool quitting = stopped && stopped();
        if (!quitting && clock.elapsed() < kJoinTimeoutMs) continue;
        // The joined movie is written beside the movie and only then put in
        // its place: a joiner stopped midway leaves every part as it was.
        joiner.kill();
        joiner.waitForFinished();
        if (quitting) {
            report.interrupted = true;
            return report;
        }
        report.error = "the capture program could not join the paused parts";
        break;
    }
    if (report.error.empty() && (joiner.exitStatus() != QProcess::NormalExit || joiner.exitCode() != 0))
        report.error = QString::fromUtf8(joiner.readAllStandardError()).trimmed().toStdString();
    report.joined = report.parts - partsLeftBeside(movie);
    return report;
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
