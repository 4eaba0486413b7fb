/*
 * Creates, opens and lists recording folders and works out where the files inside them are.
 * newDirectory makes a time-stamped folder below root, and recordedDate later reads that stamp
 * back, so the name format must change in both together. load opens one recording and listRecent
 * scans the root; both bring the folder path to one spelling through folderPath, because a
 * Session's id is that path as text. The webcam and microphone lookups go through sideFileURL, so
 * they follow a side file to its finished name.
 */
#include "Model/Session.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QString>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <fcntl.h>
#include <sys/stat.h>

namespace vantrel {

namespace fs = std::filesystem;

std::optional<Session::Clock::time_point> creationDate(const fs::path& path) {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME, &sx) != 0) return std::nullopt;
    // The call can succeed on a file system that keeps no creation time; only the returned mask
    // tells whether stx_btime was filled in.
    if (!(sx.stx_mask & STATX_BTIME)) return std::nullopt;
    auto since = std::chrono::seconds(sx.stx_btime.tv_sec) + std::chrono::nanoseconds(sx.stx_btime.tv_nsec);
    return Session::Clock::time_point(std::chrono::duration_cast<Session::Clock::duration>(since));
}

namespace {

// One spelling per folder: absolute, without "." or ".." steps and without a
// trailing separator, so that a recording has one id however it was reached.
fs::path folderPath(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    fs::path normal = (ec ? path : absolute).lexically_normal();
    // "/a/b/" has an empty last part, so its parent "/a/b" is taken; a bare "/" has no relative
    // path and stays as it is.
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return normal;
}

}  // namespace

fs::path Session::sideFileURL(const std::string& named) const {
    fs::path file = directory / named;
    std::error_code ec;
    if (fs::exists(file, ec)) return file;
    // The finished name is used only when that file exists; otherwise the recorded path is
    // returned, so callers may get a path to a missing file.
    if (const auto finished = finishedSideFileName(named); finished && fs::exists(directory / *finished, ec))
        return directory / *finished;
    return file;
}

std::optional<fs::path> Session::webcamURL() const {
    if (!meta.webcam) return std::nullopt;
    return sideFileURL(*meta.webcam);
}

std::optional<fs::path> Session::micURL() const {
    if (!meta.mic) return std::nullopt;
    fs::path file = sideFileURL(*meta.mic);
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    return file;
}

fs::path Session::voiceURL() const {
    if (auto mic = micURL()) return *mic;
    return directory / meta.video;
}

fs::path Session::resolveRoot(const char* libraryDir) {
    const char* home = std::getenv("HOME");
    if (libraryDir && *libraryDir) {
        std::string value = libraryDir;
        // Only "~" alone or before a slash is expanded: with HOME "/home/u", "~/rec" becomes
        // "/home/u/rec", while "~other" is left as a plain name.
        if (home && (value == "~" || value.starts_with("~/"))) value = std::string(home) + value.substr(1);
        std::error_code ec;
        fs::path absolute = fs::absolute(value, ec);
        return ec ? fs::path(value) : absolute.lexically_normal();
    }
    // The user's videos folder (XDG_VIDEOS_DIR), else ~/Videos.
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    fs::path base = videos.isEmpty() ? fs::path(home ? home : "") / "Videos" : fs::path(videos.toStdString());
    return base / "Vantrel";
}

const fs::path& Session::root() {
    static const fs::path path = resolveRoot(std::getenv("VANTREL_LIBRARY_DIR"));  // once, thread-safe
    return path;
}

fs::path Session::newDirectory() {
    const fs::path& base = root();
    fs::create_directories(base);  // throws with the file system's error

    std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);

    // Created exclusively: a second take in the same second gets a folder of
    // its own instead of writing into the first take's files.
    for (int n = 1; n < 10000; ++n) {
        std::string name = stamp;
        if (n > 1) name += "-" + std::to_string(n);
        fs::path folder = base / name;
        // mkdir makes the folder or fails in one step, so of two processes trying the same name
        // only one gets it; checking for existence first would leave a gap between them.
        if (::mkdir(folder.c_str(), 0777) == 0) return folder;
        // Only a name already taken is worth another number; a missing permission, say, would fail
        // the same way for the next one.
        if (errno != EEXIST)
            throw fs::filesystem_error("cannot create the recording folder", folder,
                                       std::error_code(errno, std::generic_category()));
    }
    throw fs::filesystem_error("cannot create the recording folder", base / stamp,
                               std::make_error_code(std::errc::file_exists));
}

std::optional<Session::Clock::time_point> Session::recordedDate(const fs::path& folder) {
    // The name is written once, when the take starts; the file system's
    // creation date is not kept everywhere and changes with a copy.
    static const std::regex stamp(R"((\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})(-\d+)?)");
    // folderPath drops a trailing separator first, since otherwise the file name would be empty
    // and the stamp would not match.
    const std::string name = folderPath(folder).filename().string();
    std::smatch m;
    if (std::regex_match(name, m, stamp)) {
        auto field = [&](size_t i) { return std::stoi(m[i].str()); };
        std::tm utc{};
        utc.tm_year = field(1) - 1900;
        utc.tm_mon = field(2) - 1;
        utc.tm_mday = field(3);
        utc.tm_hour = field(4);
        utc.tm_min = field(5);
        utc.tm_sec = field(6);
        // timegm rewrites its argument into a real date, so the fields as read are kept to
        // compare: 20230231 comes back as 3 March and is rejected.
        const std::tm asRead = utc;
        const std::time_t t = ::timegm(&utc);
        // A name that only looks like a stamp (a 13th month) is no date.
        if (t != std::time_t(-1) && utc.tm_year == asRead.tm_year && utc.tm_mon == asRead.tm_mon &&
            utc.tm_mday == asRead.tm_mday && utc.tm_hour == asRead.tm_hour && utc.tm_min == asRead.tm_min &&
            utc.tm_sec == asRead.tm_sec)
            return Clock::from_time_t(t);
    }
    return creationDate(folder);
}

std::optional<Session> Session::load(const fs::path& from) {
    std::error_code ec;
    const fs::path path = folderPath(from);
    fs::path folder = fs::is_directory(path, ec) ? path : path.parent_path();
    auto meta = VantrelMeta::read(folder);
    if (!meta) return std::nullopt;
    if (!fs::exists(folder / meta->video, ec)) return std::nullopt;
    Session s;
    s.directory = folder;
    s.meta = std::move(*meta);
    // An undated recording opened here gets the current time, whereas listRecent gives it the
    // earliest time so that it sorts last.
    s.date = recordedDate(folder).value_or(Clock::now());
    return s;
}

std::vector<Session> Session::listRecent(int limit) {
    std::vector<Session> out;
    if (limit <= 0) return out;
    std::error_code ec;
    fs::directory_iterator it(root(), ec), end;
    if (ec) return out;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path& entry = it->path();
        if (entry.filename().string().starts_with(".")) continue;
        auto meta = VantrelMeta::read(entry);
        if (!meta) continue;
        Session s;
        s.directory = folderPath(entry);
        s.meta = std::move(*meta);
        s.date = recordedDate(entry).value_or(Clock::time_point::min());
        out.push_back(std::move(s));
    }
    std::stable_sort(out.begin(), out.end(), [](const Session& a, const Session& b) { return a.date > b.date; });
    // Cutting comes after the sort because a directory is listed in no particular order; cutting
    // sooner could drop the newest recordings.
    if (out.size() > static_cast<size_t>(limit)) out.resize(static_cast<size_t>(limit));
    return out;
}

}  // namespace vantrel
