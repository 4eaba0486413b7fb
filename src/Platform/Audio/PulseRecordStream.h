#pragma once
// Records one sound-server source (a microphone) as float samples, each chunk
// stamped with the host-clock time of its first sample. The sound arrives on
// the sound server's own thread; a source that goes away (unplugged, its
// module unloaded) or a server that quits is reported once through `lost`.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace vantrel {

class PulseRecordStream {
public:
    // Called on the sound server's thread; `frames` frames of interleaved samples.
    using Data = std::function<void(const float* samples, size_t frames, double hostStart)>;
    // Called once on the sound server's thread when the source stops for good.
    using Lost = std::function<void(const std::string& reason)>;

    struct Failure {
        enum class Kind { noServer, noDevice, busy };
        Kind kind{};
        std::string detail;  // the sound server's words (noServer: why none answered)
    };

    struct Options {
        std::string source;  // a source name; empty: the server's default source
        int sampleRate = 48000;
        int channels = 1;
        double seconds = 3;  // how long to wait for the server at most
    };

    // Connects and starts recording. noServer: no sound server answered;
    // noDevice: no such source or no default source; busy: the source exists
    // but refuses the stream.
    static std::unique_ptr<PulseRecordStream> open(const Options& options, Data data, Lost lost,
                                                   Failure* failure = nullptr);
    ~PulseRecordStream();
    PulseRecordStream(const PulseRecordStream&) = delete;
    PulseRecordStream& operator=(const PulseRecordStream&) = delete;

    // The name of the source actually recorded.
    const std::string& sourceName() const { return source_; }

private:
    PulseRecordStream() = default;
    void close();
    static void onRead(pa_stream* s, size_t bytes, void* user);
    static void onStreamState(pa_stream* s, void* user);
    static void onContextState(pa_context* c, void* user);
    void reportLost(const std::string& reason);

    pa_threaded_mainloop* loop_{};
    pa_context* context_{};
    pa_stream* stream_{};
    std::string source_;
    int channels_ = 1;
    bool ready_ = false;
    bool lostReported_ = false;
    Data data_;
    Lost lost_;
};

}  // namespace vantrel
