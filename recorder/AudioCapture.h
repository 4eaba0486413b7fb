#pragma once

#include <string>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace vantrel {

class AudioMixer;

/// Captures system audio (the monitor of the default sink) and the microphone
/// (the default source) from PulseAudio into an AudioMixer, each chunk stamped
/// with the host-clock time of its first sample.
class AudioCapture {
public:
    AudioCapture() = default;
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    struct Result {
        bool serverReached{};          // a sound server answered
        bool systemAudio{};            // the system-audio stream runs
        bool microphone{};             // the microphone stream runs
        std::string systemAudioError;  // why system audio, asked for, did not start
        std::string microphoneError;   // why the microphone, asked for, did not start
        std::string serverError;       // why no sound server answered
    };

    /// Connects and starts the streams asked for; source 0 of `mixer` is system
    /// audio, source 1 the microphone. Waits at most a few seconds.
    Result start(AudioMixer& mixer, bool systemAudio, bool microphone);
    void stop();

    /// Whether a sound server answers and has a default source ("--probe").
    static bool serverAvailable(std::string& error);

private:
    pa_stream* openStream(const char* device, int source, std::string& error);
    static void onRead(pa_stream* s, size_t bytes, void* user);

    pa_threaded_mainloop* loop_{};
    pa_context* context_{};
    pa_stream* streams_[2]{};
    AudioMixer* mixer_{};
    struct StreamTag {
        AudioCapture* self;
        int source;
    } tags_[2]{};
};

}  // namespace vantrel
