#pragma once
// The background music of an edit as samples: synthesised songs and shipped
// recordings alike, rendered to a requested length, to a short audition buffer
// or to an audio file for the export mix.
#include "Audio/BundledMusic.h"
#include "Audio/FloatAudioFile.h"
#include "Audio/MusicStream.h"
#include "Model/EditorEnums.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vantrel::MusicSynth {

// max(ceil(duration x rate), 1) stereo frames; nothing for `none` and for a
// shipped track whose file is missing, unreadable or empty.
std::optional<StereoSamples> render(MusicTrack track, double duration, double sampleRate);

// A stereo buffer at 48 kHz for an audition in the music panel.
std::optional<PcmBuffer> previewBuffer(MusicTrack track, double seconds);

// Writes the track as a stereo 32-bit float file, block by block. Throws
// VantrelError 61 when the track cannot be rendered (its message says why) or
// the file cannot be written; an existing file at `to` is replaced only by a
// complete new one.
void writeTrack(MusicTrack track, const std::filesystem::path& to, double duration, double sampleRate);

namespace detail {
std::unique_ptr<vantrel::detail::MusicStream> stream(MusicTrack track, double duration, double sampleRate,
                                                     std::string* error = nullptr);
}

}  // namespace vantrel::MusicSynth
