/*
 * Describes a source file by name, size and sound duration, and keeps that description as JSON
 * beside a cache so the two can be compared later. A caller takes a fresh stamp, loads the stored
 * one and matches them. A stored stamp that cannot be read or parsed counts as missing instead of
 * raising an error.
 */
#include "AI/CacheStamp.h"

#include "Model/JsonFile.h"
#include "Platform/Media/AudioDecoder.h"

#include <cmath>

namespace vantrel {

namespace fs = std::filesystem;

std::optional<CacheStamp> CacheStamp::of(const fs::path& source) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return std::nullopt;
    const auto size = fs::file_size(source, ec);
    if (ec) return std::nullopt;
    CacheStamp stamp{source.filename().string(), uint64_t(size), 0};
    // A file that does not open as sound still gets a stamp, with duration 0.
    if (auto audio = AudioDecoder::open(source.string())) {
        const double d = audio.value()->info().duration;
        if (std::isfinite(d) && d > 0) stamp.duration = d;
    }
    return stamp;
}

fs::path CacheStamp::pathFor(const fs::path& cacheFile) {
    // For "words.json" this gives ".words.source.json". The extension is dropped, so caches in one
    // folder need different stems.
    return cacheFile.parent_path() / ("." + cacheFile.stem().string() + ".source.json");
}

std::optional<CacheStamp> CacheStamp::load(const fs::path& stampFile) {
    const auto text = JsonFile::readText(stampFile, nullptr);
    if (!text) return std::nullopt;
    try {
        const Json j = JsonRead::parseDocument(*text);
        if (j.is_discarded()) return std::nullopt;
        const long long size = JsonRead::requiredInteger(j, "size");
        if (size < 0) return std::nullopt;
        return CacheStamp{JsonRead::requiredString(j, "file"), uint64_t(size), JsonRead::requiredNumber(j, "duration")};
    } catch (const std::exception&) {
        // The required readers throw on a missing or wrong field, which ends here.
        return std::nullopt;
    }
}

bool CacheStamp::save(const fs::path& stampFile) const {
    const Json j{{"file", file}, {"size", size}, {"duration", duration}};
    return JsonFile::save(stampFile, j, "the duration is not finite", nullptr);
}

bool CacheStamp::matches(const CacheStamp& o) const {
    return file == o.file && size == o.size && std::fabs(duration - o.duration) < 1e-3;
}

}  // namespace vantrel
