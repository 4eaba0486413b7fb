#pragma once
// The synthesised background songs, rendered sample by sample from a per-song
// seed so that every render of the same length and rate is bit-identical. The
// generator streams: it hands out the song in blocks of any size, and the
// blocks joined are exactly the whole render.
#include "Audio/MusicStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vantrel::detail {

class SynthSong : public MusicStream {
public:
    // Nothing when `rawValue` names no synthesised song (e.g. "energy-kick" does).
    static std::unique_ptr<SynthSong> make(std::string_view rawValue, double duration, double sampleRate);
    // frameCount() is max(ceil(duration x rate), 1).

    // The song's hash of an integer index (a MurmurHash3-style finaliser).
    static uint32_t hash(uint32_t seed, int64_t index);
    static uint32_t hashPick(uint32_t seed, int64_t index, uint32_t count) { return hash(seed, index) % count; }
};

}  // namespace vantrel::detail
