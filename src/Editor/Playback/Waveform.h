#pragma once
// The waveform drawn under the timeline: the peaks of a media file's first
// audio track, read at 8 kHz mono 16-bit, in about `buckets` groups.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vantrel::Waveform {

// Each value is the group's largest magnitude relative to the loudest group
// (never less than 5 % of full scale), square-rooted so quiet passages still
// show. Empty when the file has no readable sound.
std::vector<float> peaks(const std::filesystem::path& url, int buckets);

// The same from 16-bit samples already read.
std::vector<float> peaks(const std::vector<int16_t>& samples, int buckets);

}  // namespace vantrel::Waveform
