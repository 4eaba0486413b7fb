#pragma once
// Plays into a sound-server sink from a thread of its own: silence, with tone
// bursts ("claps") at host-clock times the test asks for. Each burst's real
// time is worked out from the stream's own latency when its first sample is
// handed over, so the test knows to a few milliseconds when it was heard.
#include "Platform/Base/HostClock.h"

#include <pulse/simple.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::test {

class ToneFeeder {
public:
    static constexpr int kRate = 48000;
    static constexpr double kBurst = 0.08;  // seconds of 1 kHz tone

    explicit ToneFeeder(const std::string& sink) {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(pa_usec_to_bytes(30'000, &spec));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        int error = 0;
        s_ = pa_simple_new(nullptr, "tone feeder", PA_STREAM_PLAYBACK, sink.c_str(), "claps", &spec, nullptr, &attr,
                           &error);
        if (s_) thread_ = std::thread([this] { run(); });
    }
    ~ToneFeeder() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (s_) pa_simple_free(s_);
    }
    bool ok() const { return s_ != nullptr; }

    // Plays a burst as soon after host time `at` as the stream allows.
    void clapAt(double at) {
        std::lock_guard lock(mutex_);
        asked_.push_back(at);
    }
    // Host times at which the bursts asked for were heard, in order.
    std::vector<double> played() {
        std::lock_guard lock(mutex_);
        return played_;
    }

private:
    void run() {
        constexpr int block = kRate / 200;  // 5 ms
        std::vector<float> buf(block);
        int burstLeft = 0, phase = 0;
        while (!stop_) {
            int error = 0;
            const pa_usec_t latency = pa_simple_get_latency(s_, &error);
            // When the first sample of this block will be heard.
            const double heardAt = hostClockNow() + double(latency) / 1e6;
            {
                std::lock_guard lock(mutex_);
                if (burstLeft == 0 && played_.size() < asked_.size() && heardAt >= asked_[played_.size()]) {
                    played_.push_back(heardAt);
                    burstLeft = int(kBurst * kRate);
                }
            }
            for (float& v : buf) {
                v = burstLeft > 0 ? 0.5f * float(std::sin(2 * M_PI * 1000.0 * phase++ / kRate)) : 0.0f;
                if (burstLeft > 0) --burstLeft;
            }
            if (pa_simple_write(s_, buf.data(), buf.size() * sizeof(float), &error) < 0) return;
        }
    }

    pa_simple* s_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<double> asked_, played_;
};

// Starts of the bursts in mono samples: where the level first rises after at
// least `gap` seconds of quiet.
inline std::vector<double> burstOnsets(const std::vector<float>& samples, int rate, double gap = 0.05) {
    std::vector<double> onsets;
    int64_t quiet = int64_t(gap * rate);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 0.1f) {
            if (quiet >= int64_t(gap * rate)) onsets.push_back(double(i) / rate);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

}  // namespace vantrel::test
