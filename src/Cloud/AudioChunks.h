#pragma once
// The voice of a recording as the listen step uploads it: cut into chunks of
// at most 600 s, each ending at a quiet moment where the loudness track shows
// one, and each written as a small 16 kHz mono AAC file.
#include "Audio/AudioLevels.h"
#include "Model/TimedRecords.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::AudioChunks {

inline constexpr double chunkSeconds = 600;
inline constexpr double searchSeconds = 20;  // how far before the 600 s mark a quieter end is sought
inline constexpr const char* filePrefix = "vantrel-listen-";

// The chunk ranges of a recording `duration` seconds long; never empty. Every
// chunk but the last ends at the earliest quietest 20 ms step of the 20 s
// before its 600 s mark (the mark itself without levels).
std::vector<TimeRange> boundaries(double duration, const std::optional<AudioLevels>& levels);

// Writes the sound of `url` from `from` to `to` seconds as a new
// "vantrel-listen-<UUID>.m4a" in `folder`, readable by this user only, and
// returns its path; nothing when the file has no readable sound, the span
// yields no sound, the writer fails or `stop` is set. A failed export leaves
// no file behind. Blocking.
std::optional<std::filesystem::path> exportChunk(const std::filesystem::path& url, double from, double to,
                                                 const std::filesystem::path& folder,
                                                 const std::atomic<bool>* stop = nullptr);

}  // namespace vantrel::AudioChunks
