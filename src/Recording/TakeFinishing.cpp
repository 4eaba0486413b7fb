#include "Recording/TakeFinishing.h"

#include "Platform/Media/AudioDecoder.h"
#include "Platform/Media/FragmentLayout.h"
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
#include <sys/stat.h>
#include <vector>

namespace vantrel::TakeFinishing {

namespace fs = std::filesystem;

namespace {
// Joining copies every part once: minutes only for takes of many hours.
constexpr int kJoinTimeoutMs = 30 * 60 * 1000;
// How often a running joiner is looked in on, for a quit.
constexpr int kJoinPollMs = 100;
// The longest reason of a failed join the journal keeps.
constexpr size_t kMaxReason = 1000;

// "<movie>.part<digits>.mp4", the names the capture program gives a paused
// take's parts.
bool isPartOf(const std::string& name, const std::string& movie) {
    const std::string head = movie + ".part", tail = ".mp4";
    if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) return false;
    for (size_t i = head.size(); i < name.size() - tail.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// "<movie>.part<n>.mp4".
fs::path partPath(const fs::path& movie, long n) { return movie.string() + ".part" + std::to_string(n) + ".mp4"; }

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
        const fs::path to = partPath(movie, long(i + 1));
        if (from == to || fs::exists(to, ec)) continue;
        fs::rename(from, to, ec);
    }
}

struct FileIdentity {
    dev_t device{};
    ino_t inode{};
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

// A first part that an earlier join could not read was set aside as
// ".part0.mp4", the movie then holding what could be joined after it. For
// another try it goes back in front: the movie becomes ".part1.mp4", the
// parts after it move up by one, and the first part takes the movie's name.
// A shift cut short (no movie, the first part still aside) is completed. The
// first part's identity, when it was put back.
std::optional<FileIdentity> putFirstPartBack(const fs::path& movie) {
    const fs::path aside = partPath(movie, 0);
    std::error_code ec;
    if (!fs::exists(aside, ec)) return std::nullopt;
    const auto first = identityOf(aside);
    if (!fs::exists(movie, ec)) {
        fs::rename(aside, movie, ec);
        return ec ? std::nullopt : first;
    }
    int last = 0;
    while (fs::exists(partPath(movie, last + 1), ec)) ++last;
    for (int n = last; n >= 1; --n) {
        fs::rename(partPath(movie, n), partPath(movie, n + 1), ec);
        if (ec) return std::nullopt;  // the parts stay numbered with a gap, which the next try closes
    }
    fs::rename(movie, partPath(movie, 1), ec);
    if (ec) return std::nullopt;
    fs::rename(aside, movie, ec);
    return ec ? std::nullopt : first;
}

// The joiner left the movie as it was, the first part put back in front of
// it: the first part goes aside again and the movie takes its place back.
void setFirstPartAsideAgain(const fs::path& movie, const FileIdentity& first) {
    if (identityOf(movie) != first) return;  // the joiner wrote a new movie
    std::error_code ec;
    if (fs::exists(partPath(movie, 0), ec) || !fs::exists(partPath(movie, 1), ec)) return;
    fs::rename(movie, partPath(movie, 0), ec);
    if (ec) return;
    fs::rename(partPath(movie, 1), movie, ec);
    renumberParts(movie);
}

// The tries at the end of `journal` that found the files as `files` says.
int triesOf(const TakeJournal::Contents& journal, const std::string& files) {
    int n = 0;
    for (auto it = journal.joins.rbegin(); it != journal.joins.rend() && it->files == files; ++it) ++n;
    return n;
}

}  // namespace

std::string joinFiles(const fs::path& movie) {
    auto describe = [](const std::string& label, const fs::path& file) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) return label + " none";
        return label + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    };
    const std::string name = movie.filename().string();
    std::vector<std::string> parts;
    std::error_code ec;
    for (fs::directory_iterator it(movie.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (isPartOf(file, name)) parts.push_back(describe(file, it->path()));
    }
    std::sort(parts.begin(), parts.end());
    std::string text = describe(name, movie);
    for (const std::string& part : parts) text += "; " + part;
    // A new capture program may join what an older one could not.
    return text + "; " + describe("capture-program", RecorderProcess::binaryURL());
}

std::string JoinReport::note() const {
    if (interrupted)
        return std::to_string(parts - joined) + " of " + std::to_string(parts) +
               " parts are still in the folder; Vantrel joins them at the next launch";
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

std::string cutTornEnds(const fs::path& movie, const std::function<bool()>& stopped) {
    std::vector<fs::path> files{movie};
    std::error_code ec;
    const std::string name = movie.filename().string();
    for (fs::directory_iterator it(movie.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (isPartOf(it->path().filename().string(), name)) files.push_back(it->path());
    std::string problems;
    for (const fs::path& file : files) {
        if (stopped && stopped()) break;
        if (const std::string why = FragmentLayout::cutTornEnd(file, stopped); !why.empty())
            problems += (problems.empty() ? "" : "; ") + file.filename().string() + ": " + why;
    }
    return problems;
}

JoinReport joinLeftParts(const fs::path& movie, const TakeLock& lock, const TakeJournal::Contents& journal,
                         const std::function<bool()>& stopped) {
    JoinReport report;
    const int left = partsLeftBeside(movie);
    report.parts = std::max(journal.parts.value_or(1), 1 + left);
    report.joined = report.parts - left;
    if (left == 0) return report;
    const fs::path folder = movie.parent_path();
    if (triesOf(journal, joinFiles(movie)) >= maxJoinTries) {
        report.toldBefore = true;
        report.error = journal.joins.back().reason;
        return report;
    }
    renumberParts(movie);
    const std::optional<FileIdentity> firstPutBack = putFirstPartBack(movie);
    std::error_code ec;
    if (!fs::exists(partPath(movie, 1), ec)) return report;  // nothing the joiner would take
    // The joined parts go: the count before the first try is kept for later ones.
    if (!journal.parts) TakeJournal::noteParts(folder, report.parts);

    QProcess joiner;
    joiner.setProcessChannelMode(QProcess::SeparateChannels);
    joiner.setStandardInputFile(QProcess::nullDevice());
    // The joiner, and it alone, inherits the take's lock: a second launch
    // waits for it rather than start another on the same files, even when
    // this process is gone.
    const std::vector<int> fds = lock.descriptors();
    joiner.setChildProcessModifier([fds] {
        for (const int fd : fds) ::fcntl(fd, F_SETFD, 0);
    });
    joiner.start(QString::fromStdString(RecorderProcess::binaryURL().string()),
                 {QStringLiteral("--join"), QString::fromStdString(movie.string())});
    report.tried = true;
    if (!joiner.waitForStarted()) {
        report.error = "the capture program could not be started to join the paused parts";
    } else {
        QElapsedTimer clock;
        clock.start();
        while (!joiner.waitForFinished(kJoinPollMs) && joiner.state() != QProcess::NotRunning) {
            const bool quitting = stopped && stopped();
            if (!quitting && clock.elapsed() < kJoinTimeoutMs) continue;
            // The joined movie is written beside the movie and only then put in
            // its place: a joiner stopped midway leaves every part as it was.
            joiner.kill();
            joiner.waitForFinished();
            if (quitting) report.interrupted = true;
            else report.error = "the capture program could not join the paused parts";
            break;
        }
        if (report.error.empty() && !report.interrupted &&
            (joiner.exitStatus() != QProcess::NormalExit || joiner.exitCode() != 0))
            report.error = QString::fromUtf8(joiner.readAllStandardError()).trimmed().toStdString();
    }
    if (firstPutBack) setFirstPartAsideAgain(movie, *firstPutBack);
    report.joined = report.parts - partsLeftBeside(movie);
    if (report.interrupted) return report;  // not a try: the next launch makes it

    if (report.error.size() > kMaxReason) report.error.resize(kMaxReason);
    const TakeJournal::JoinAttempt attempt{report.parts, report.joined, report.error, joinFiles(movie)};
    if (!journal.joins.empty()) {
        const TakeJournal::JoinAttempt& last = journal.joins.back();
        report.toldBefore = last.parts == attempt.parts && last.joined == attempt.joined;
    }
    if (!report.complete()) TakeJournal::noteJoin(folder, attempt);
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
