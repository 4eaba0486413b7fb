#pragma once
// One recording folder: its directory, its decoded metadata document and when
// it was made. Every take lives in a folder of its own directly below one
// recordings root folder, named by the UTC time the take began
// ("yyyyMMdd-HHmmss"). A folder is a recording only when its
// "vantrel.meta.json" reads; a take that ended without one is never listed.
#include "Model/VantrelMeta.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct Session {
    using Clock = std::chrono::system_clock;

    std::filesystem::path directory;
    VantrelMeta meta;
    Clock::time_point date;  // when the recording was made; for sorting and display

    // A recording is identified by its folder's path; two values for the same
    // folder are the same recording for lists and caches.
    std::string id() const { return directory.string(); }
    bool operator==(const Session& o) const { return id() == o.id(); }

    // Where the webcam and microphone files are: every reader of a recording's
    // side files asks here. A file the document names by its recording name
    // (".mic.m4a.partial", kept so when finishing it failed) is finished under
    // its usual name by a later launch, which then rewrites the document; an
    // editor opened before holds the old document, so once the recorded file
    // is gone its finished file stands in for it.
    std::filesystem::path sideFileURL(const std::string& named) const;
    // The webcam file, when the document names one (whether or not it exists).
    std::optional<std::filesystem::path> webcamURL() const;
    // The separate microphone file, when the document names one and it exists.
    std::optional<std::filesystem::path> micURL() const;
    // The file whose sound carries the voice: the microphone file, else the
    // screen video.
    std::filesystem::path voiceURL() const;

    // The recordings root: $VANTREL_LIBRARY_DIR when set and not empty (a
    // leading "~" is the home folder, a relative path is taken from the current
    // folder), else "Vantrel" in the user's videos folder. Worked out once, on
    // first use, and fixed for the life of the process. Nothing creates it on
    // its own; it comes into being with the first recording folder.
    static const std::filesystem::path& root();
    // The same rule for a given value of the variable (null or empty: the default).
    static std::filesystem::path resolveRoot(const char* libraryDir);

    // Makes a new recording folder below the root (and the root when it is
    // missing) and returns it. The folder is created exclusively: when a take
    // of the same second already has its folder, "-2", "-3", ... is added, so
    // two takes never share one. Throws std::filesystem::filesystem_error.
    static std::filesystem::path newDirectory();

    // Opens the recording that a folder, or a file inside it, belongs to.
    // Nothing when the document is missing or does not decode, or when the
    // screen video it names is missing.
    static std::optional<Session> load(const std::filesystem::path& from);

    // When the recording in `folder` was made, one answer wherever it is
    // shown: the start its folder's name records ("yyyyMMdd-HHmmss" in UTC,
    // as every take's folder is named, "-2", "-3", ... after it for a second
    // take of the same second), else the folder's creation date.
    static std::optional<Clock::time_point> recordedDate(const std::filesystem::path& folder);

    // The recordings below the root, newest first (by `recordedDate`; equal
    // dates keep the listing's order, undated ones come last), at most
    // `limit` of them. Hidden entries and entries without a readable document
    // are skipped; an unreadable root gives an empty list.
    static std::vector<Session> listRecent(int limit);
};

// The folder's creation date, when the file system keeps one.
std::optional<Session::Clock::time_point> creationDate(const std::filesystem::path& path);

}  // namespace vantrel
