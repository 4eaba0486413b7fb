#pragma once
// The recording folder's word-timing cache "transcript.json": a JSON array of
// recognised words with their source times, written and read by the speech
// code so that a recording is recognised only once.
#include "Model/TimedRecords.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::Transcript {

inline constexpr const char* fileName = "transcript.json";

// The cached words; nothing when the file is missing or any part of it does
// not read (the cache is then made again rather than trusted in part).
std::optional<std::vector<CaptionWord>> load(const std::filesystem::path& folder, std::string* error = nullptr);

// Writes the cache atomically; false (with the reason in `error`) when a time
// is not finite or the file cannot be written, the previous file then intact.
bool save(const std::filesystem::path& folder, const std::vector<CaptionWord>& words, std::string* error = nullptr);

}  // namespace vantrel::Transcript
