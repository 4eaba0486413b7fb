#pragma once
// Linear 32-bit float PCM files (Core Audio Format, ".caf") for the generated
// tracks of a mix: clicks, transition sounds and music. Written in chunks so a
// track of any length needs only one chunk of memory, and atomically: the
// samples go to a hidden file in the same folder that is renamed into place
// only when the last chunk is written.
#include "Platform/Base/FileBeside.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// A block of planar float samples at one rate: what the writers produce and
// the mix reads. `channels[c][i]` is frame i of channel c.
struct PcmBuffer {
    double sampleRate = 48000;
    std::vector<std::vector<float>> channels;
    size_t frameLength() const { return channels.empty() ? 0 : channels[0].size(); }
};

class FloatAudioFileWriter {
public:
    // Throws FileWriteError when the temporary file cannot be created.
    FloatAudioFileWriter(const std::filesystem::path& path, double sampleRate, int channels);
    ~FloatAudioFileWriter();  // abandons an uncommitted file
    FloatAudioFileWriter(const FloatAudioFileWriter&) = delete;
    FloatAudioFileWriter& operator=(const FloatAudioFileWriter&) = delete;

    // Appends `frames` frames, one pointer per channel. Throws FileWriteError.
    void append(const float* const* planes, size_t frames);
    // Completes the header and renames the file into place. Throws FileWriteError.
    void commit();

private:
    std::filesystem::path path_;
    std::optional<FileBeside> beside_;  // the file, until it takes path_'s name
    FILE* file_ = nullptr;
    int channels_;
    uint64_t frames_ = 0;
    std::vector<float> interleaved_;
    void fail(const char* what);
};

// Writes a whole buffer as one file; errors of opening and writing are thrown
// as FileWriteError.
void writeFloatFile(const PcmBuffer& buffer, const std::filesystem::path& url);

// Reads a file written by FloatAudioFileWriter, chunk by chunk.
class FloatAudioFileReader {
public:
    // Throws FileWriteError (with the reading errno) when the file is missing or
    // is not a float PCM file of this kind.
    explicit FloatAudioFileReader(const std::filesystem::path& path);
    ~FloatAudioFileReader();
    FloatAudioFileReader(const FloatAudioFileReader&) = delete;
    FloatAudioFileReader& operator=(const FloatAudioFileReader&) = delete;

    double sampleRate() const { return rate_; }
    int channelCount() const { return channels_; }
    uint64_t frameCount() const { return frames_; }
    // Reads up to `frames` frames into `out` (one vector per channel, replaced);
    // returns the frames read, 0 at the end.
    size_t read(std::vector<std::vector<float>>& out, size_t frames);
    // The next read starts at frame `frame` (at most the end); false when the
    // file cannot be positioned.
    bool seek(uint64_t frame);

private:
    FILE* file_ = nullptr;
    double rate_ = 0;
    int channels_ = 0;
    uint64_t frames_ = 0, position_ = 0;
    std::vector<float> interleaved_;
};

}  // namespace vantrel
