#pragma once
// Sound files kept open between the plans that read them. Opening a long
// recording indexes all of it (every fragment of a 10-minute take: tens of
// milliseconds), which the preview, building a new plan at every Play, must
// not pay each time. A plan's recorded tracks take their decoders from here
// and hand them back when the plan ends; safe from any thread.
#include "Platform/Media/AudioDecoder.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace vantrel {

class OpenAudioFiles {
public:
    // A decoder of `path` in `format`: one handed back earlier (standing
    // wherever it was left), else newly opened.
    MediaResult<std::unique_ptr<AudioDecoder>> open(const std::string& path, const AudioFormat& format);
    // Keeps `decoder` of `path` for the next open; one that failed is let go.
    void keep(const std::string& path, std::unique_ptr<AudioDecoder> decoder);
    // Opens `path` now, so the next open finds it ready.
    void prepare(const std::string& path, const AudioFormat& format);
    // How many decoders were newly opened. Tests.
    int opened() const;

private:
    mutable std::mutex mutex_;
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<AudioDecoder>> kept_;  // by path, rate and channels
    int opened_ = 0;
};

}  // namespace vantrel
