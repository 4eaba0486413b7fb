#pragma once
// Recordings for the playback tests, written by the tests themselves: barcode
// movies whose frames show their index, a tone, and a sound stream that the
// test pulls by hand so the mixed samples can be examined.
#include "Editor/Playback/PreviewMixer.h"
#include "Model/Session.h"
#include "Platform/Audio/AudioOutput.h"
#include "Support/BarcodeMovie.h"
#include "Support/RunCommand.h"
#include "Support/TempDir.h"

#include <cmath>
#include <memory>
#include <vector>

namespace vantrel::test {

// A stream that renders only when the test pulls: the samples the preview
// would send to the speakers, examined directly.
class PulledOutput final : public AudioOutput {
public:
    bool start(Render render) override {
        render_ = std::move(render);
        return true;
    }
    void stop() override { render_ = nullptr; }
    bool running() const override { return bool(render_); }
    uint64_t renderedFrames() const override { return frames_; }
    uint64_t playedFrames() const override { return frames_; }
    bool audible() const override { return false; }
    std::vector<float> pull(size_t frames) {
        std::vector<float> out(frames * 2, 0.0f);
        if (render_) render_(out.data(), frames);
        frames_ += frames;
        return out;
    }

private:
    Render render_;
    uint64_t frames_ = 0;
};

// Frequency of the left channel of interleaved stereo, by rising zero crossings.
inline double frequencyOf(const std::vector<float>& stereo, double sampleRate) {
    int rising = 0;
    size_t first = 0, last = 0;
    for (size_t i = 2; i + 1 < stereo.size(); i += 2) {
        if (stereo[i - 2] < 0 && stereo[i] >= 0) {
            if (rising == 0) first = i / 2;
            last = i / 2;
            ++rising;
        }
    }
    if (rising < 2) return 0;
    return (rising - 1) * sampleRate / double(last - first);
}

inline VantrelMeta movieMeta(double duration, int width = kBarcodeWidth, int height = kBarcodeHeight) {
    VantrelMeta m;
    m.duration = duration;
    m.width = width;
    m.height = height;
    return m;
}

inline Session sessionIn(const fs::path& folder, VantrelMeta meta) { return Session{folder, std::move(meta), {}}; }

}  // namespace vantrel::test
