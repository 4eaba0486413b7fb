#pragma once
// What an analysis cache in a recording folder was made from: the source
// file's name, size and sound duration, kept beside the cache in a small
// hidden file. A cache whose stamp is missing or names another file, size or
// duration was made from a different recording and is made again.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vantrel {

struct CacheStamp {
    std::string file;     // the source's file name
    uint64_t size = 0;    // bytes
    double duration = 0;  // seconds of sound, 0 when it has none

    // The stamp of a file as it is now; nothing when it cannot be read.
    static std::optional<CacheStamp> of(const std::filesystem::path& source);

    // ".<cache name>.source.json" beside the cache.
    static std::filesystem::path pathFor(const std::filesystem::path& cacheFile);
    static std::optional<CacheStamp> load(const std::filesystem::path& stampFile);
    bool save(const std::filesystem::path& stampFile) const;

    // Same file, same size, durations within a millisecond.
    bool matches(const CacheStamp& other) const;
};

}  // namespace vantrel
