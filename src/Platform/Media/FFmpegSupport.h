#pragma once
// Shared plumbing of the media layer over FFmpeg. Not part of its interface.
#include "Platform/Media/MediaError.h"
#include "Platform/Media/VideoInfo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace vantrel::ffmpeg {

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

// Readies FFmpeg for this process, once, on the first use of the media layer
// (every entry point calls it): it prints nothing unless VANTREL_MEDIA_DEBUG
// is set, and no single allocation of its may exceed kMaxAllocation.
void prepareLibrary();

// The largest block FFmpeg may allocate at once: far above a 4K frame (33 MB)
// or the largest picture we accept (256 MB as BGRA), far below what a hostile
// header can ask a demuxer for.
inline constexpr size_t kMaxAllocation = size_t(512) << 20;

// Pictures larger than this come from broken or hostile headers: the largest
// screen we record or export is well inside it.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t(64) << 20;
bool pictureSizeUsable(int width, int height);

std::string errorText(int averror);

// Opens a local file for reading with the "file" protocol only, and reads its
// stream headers. Names that look like URLs are refused unless a local file of
// that very name exists.
MediaResult<FormatPtr> openLocalInput(const std::string& path);

// A decoder for one stream, opened with its parameters and `threads` threads
// (0 = automatic).
MediaResult<CodecPtr> openDecoder(const AVStream* stream, int threads);

// A local file opened to decode one of its streams: what every reader of the
// media layer starts from. The demuxer drops the packets of the other streams.
struct InputStream {
    FormatPtr fmt;
    CodecPtr dec;
    AVStream* stream = nullptr;
    int streamIndex = -1;
    PacketPtr packet{av_packet_alloc()};
    std::string path;

    // Opens `path` (as openLocalInput does) and takes its stream of `type`:
    // for video the first one that is not a cover picture, for audio the
    // best one. The decoder is opened apart, once the reader has checked the
    // stream's parameters.
    std::optional<MediaError> openInput(const std::string& path, AVMediaType type);
    // Opens the stream's decoder with `threads` threads (0 = automatic).
    std::optional<MediaError> openStreamDecoder(int threads);
    // Where the stream starts on the file's timeline, 0 when it does not say.
    double startSeconds() const;
    // How long it lasts: the stream's own length, else the file's, else 0.
    double durationSeconds() const;
};

// Seconds of a timestamp in a time base, exact up to the final division.
inline double seconds(int64_t ts, AVRational tb) { return static_cast<double>(ts) * tb.num / tb.den; }
inline int64_t ticks(double seconds, AVRational tb) {
    return static_cast<int64_t>(std::llround(seconds * tb.den / tb.num));
}

// Clockwise degrees (0, 90, 180, 270) a player turns the stream's picture.
int rotationOf(const AVStream* stream);

ColorMatrix matrixOf(AVColorSpace space, int width, int height);
int swsColorspace(ColorMatrix m);

}  // namespace vantrel::ffmpeg
