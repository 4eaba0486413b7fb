#pragma once

#include <cstdint>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace vantrel {

/// How the take's movie is encoded; the same for every part, so parts join by
/// copying packets.
struct MovieSettings {
    int width{};
    int height{};
    int fps{30};
    bool audio{};
    /// libx264 preset. Measured on two cores with a busy 1080p desktop:
    /// "superfast" needs about 0.95 CPU seconds per second at 30 fps and falls
    /// behind at 60 fps; "ultrafast" needs about 0.47 at 30 fps, 0.86 at 60 fps,
    /// and keeps both frame rates. It also holds no frames back, so a killed
    /// take loses less.
    std::string preset{"ultrafast"};
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;
};

/// Writes one part of a take: H.264 (BT.709, a key frame every second, constant
/// frame rate) and, when asked, one AAC track, into a fragmented MP4 whose
/// fragments are flushed at every key frame, so a killed program leaves a file
/// that plays up to the last written second.
class PartWriter {
public:
    PartWriter() = default;
    ~PartWriter();
    PartWriter(const PartWriter&) = delete;
    PartWriter& operator=(const PartWriter&) = delete;

    bool open(const std::string& path, const MovieSettings& settings, std::string& error);

    /// A new I420 picture of the movie's size and colours, for `writeVideo`;
    /// the caller frees it (av_frame_free). nullptr when out of memory.
    AVFrame* newVideoFrame() const;
    /// Gives the empty `frame` fresh memory for a picture of the movie's size
    /// and colours; false when out of memory.
    bool allocVideoBuffer(AVFrame* frame) const;
    /// Encodes `frame` as the next frame.
    bool writeVideo(AVFrame* frame, std::string& error);
    /// Encodes the previous picture once more (a slot whose grab came late).
    bool repeatVideo(std::string& error);

    /// Appends interleaved float stereo samples at the track's end.
    bool writeAudio(const float* samples, int frames, std::string& error);
    int64_t audioFrames() const { return audioWritten_; }
    /// Samples of silence the audio encoder puts before the first sample handed
    /// in (its priming): the sound plays that much later than it was handed in.
    int audioLeadIn() const;

    /// Flushes the encoders and writes the end of the file.
    bool finish(std::string& error);

    int64_t videoFrames() const { return videoCount_; }
    double duration() const { return double(videoCount_) / settings_.fps; }

private:
    bool encodeVideo(AVFrame* frame, std::string& error);
    bool encodeAudioFrame(AVFrame* frame, std::string& error);
    bool drain(AVCodecContext* codec, AVStream* stream, std::string& error);
    void close();

    MovieSettings settings_;
    AVFormatContext* format_{};
    AVCodecContext* video_{};
    AVCodecContext* audio_{};
    AVStream* videoStream_{};
    AVStream* audioStream_{};
    AVFrame* lastFrame_{};  // the picture written last, for repeats
    AVFrame* audioFrame_{};
    AVPacket* packet_{};
    int64_t videoCount_{};
    int64_t audioWritten_{};  // samples handed in
    int audioFill_{};         // samples waiting in audioFrame_
    int64_t audioPts_{};
    bool headerWritten_{};
};

/// The text of an FFmpeg error code.
std::string ffmpegError(int code);

}  // namespace vantrel
