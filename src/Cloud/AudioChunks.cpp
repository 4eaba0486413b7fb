/*
 * Plans the cuts of a recording by arithmetic on its length and loudness frames alone, then turns
 * one range at a time into an AAC file by moving decoded samples through a fixed block into a
 * writer. The two steps share no state. When an export fails, the caller gets an empty result
 * without a reason.
 */
#include "Cloud/AudioChunks.h"

#include "Model/Uuid.h"
#include "Platform/Media/AudioDecoder.h"
#include "Platform/Media/M4aWriter.h"

#include <cmath>
#include <limits>
#include <system_error>

namespace vantrel::AudioChunks {

namespace fs = std::filesystem;

namespace {

constexpr double kStep = 0.02;  // seconds of one level frame
constexpr int kRate = 16000;

// The level of the 20 ms frame holding `t`; silence outside the track.
float levelAt(const AudioLevels& levels, double t) {
    const double index = std::floor(t / kStep);
    // The negated test also catches a NaN index, which index < 0 would let through to the cast.
    if (!(index >= 0) || index >= double(levels.db.size())) return -90.0f;
    return levels.db[size_t(index)];
}

double quietEnd(double mark, const AudioLevels& levels) {
    double end = mark;
    float lowest = std::numeric_limits<float>::max();
    // Repeated addition, as the steps are counted; about 1000 of them.
    for (double t = mark - searchSeconds; t < mark; t += kStep) {
        const float level = levelAt(levels, t);
        // Strictly lower, so equal levels keep the earliest: an even stretch before a mark at 600
        // s cuts at 580 s.
        if (level < lowest) {
            lowest = level;
            end = t;
        }
    }
    return end;
}

}  // namespace

std::vector<TimeRange> boundaries(double duration, const std::optional<AudioLevels>& levels) {
    if (!(duration > chunkSeconds)) return {TimeRange{0, duration}};
    std::vector<TimeRange> chunks;
    double start = 0;
    // Marks count from the previous cut: one at 585 s puts the next mark at 1185 s. Each pass
    // begins with more than 600 s left, so the mark lies inside the recording. Without levels,
    // 1300 s gives 0-600, 600-1200 and 1200-1300.
    for (;;) {
        const double mark = start + chunkSeconds;
        const double end = levels ? quietEnd(mark, *levels) : mark;
        chunks.push_back(TimeRange{start, end});
        if (!(duration - end > chunkSeconds)) break;
        start = end;
    }
    chunks.push_back(TimeRange{chunks.back().end, duration});
    return chunks;
}

std::optional<fs::path> exportChunk(const fs::path& url, double from, double to, const fs::path& folder,
                                    const std::atomic<bool>* stop) {
    if (!std::isfinite(from) || !std::isfinite(to) || from < 0 || to <= from) return std::nullopt;
    auto decoder = AudioDecoder::open(url.string(), AudioFormat{kRate, 1});
    if (!decoder) return std::nullopt;
    AudioDecoder& audio = *decoder.value();
    if (from > 0 && !audio.seek(from)) return std::nullopt;

    const fs::path path = folder / (std::string(filePrefix) + newUuidString() + ".m4a");
    auto writer = M4aWriter::create(path, M4aOptions{kRate, 1, 32000});
    if (!writer) return std::nullopt;

    auto left = static_cast<uint64_t>(std::llround((to - from) * kRate));
    uint64_t copied = 0;
    std::vector<float> block(4096);
    while (left > 0) {
        if (stop && stop->load()) return std::nullopt;
        const size_t got = audio.read(block.data(), size_t(std::min<uint64_t>(left, block.size())));
        // A range running past the end of the sound keeps what was copied; error() tells that case
        // from a failure after the loop.
        if (got == 0) break;
        if (!writer.value()->write(block.data(), got)) return std::nullopt;
        left -= got;
        copied += got;
    }
    // A decoding error, or a span without any sound, is no chunk.
    if (audio.error() || copied == 0) return std::nullopt;
    std::error_code ec;
    // finish() hands back a true value on failure, so this branch is the failed case.
    if (writer.value()->finish()) {
        fs::remove(path, ec);
        return std::nullopt;
    }
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ec);
    if (ec) {
        fs::remove(path, ec);
        return std::nullopt;
    }
    return path;
}

}  // namespace vantrel::AudioChunks
