#pragma once
// The decoding core shared by MovieReader and FrameGrabber.
#include "Platform/Media/FFmpegSupport.h"
#include "Platform/Media/MovieReader.h"

#include <deque>

struct SwsContext;

namespace vantrel {

struct MovieReader::Impl : ffmpeg::InputStream {
    VideoInfo info;
    FrameOutput output;
    std::optional<MediaError> error;

    bool demuxEnded = false;
    int64_t lastPacketDts = AV_NOPTS_VALUE;  // how far the demuxer has read
    int64_t lastFramePts = AV_NOPTS_VALUE;
    int badPackets = 0;

    // Frames that seek() positioned, handed out by nextFrame() first.
    std::deque<ffmpeg::FramePtr> queued;

    SwsContext* sws = nullptr;
    int swsSrcW = 0, swsSrcH = 0, swsSrcFormat = -1, swsDstW = 0, swsDstH = 0, swsThreads = -1;
    int swsColorspace = -1;
    bool swsFullRange = false;

    int64_t seeks = 0, decodedFrames = 0, convertedFrames = 0;

    ~Impl();

    // Decodes the next frame in presentation order into `out`, with `out->pts`
    // set to its presentation time in stream ticks (extrapolated when the
    // stream gives none). False at the end or on an error.
    bool decodeNext(AVFrame* out);
    // The next frame in presentation order, still decoded: those a seek
    // positioned first, then decodeNext's.
    bool nextDecoded(AVFrame* out);
    double timeOf(const AVFrame* f) const { return ffmpeg::seconds(f->pts, stream->time_base); }
    double durationOf(const AVFrame* f) const;

    // Moves the demuxer to the keyframe at or before `target`.
    bool seekRaw(double target);
    // Seeks and decodes into `out` a frame at or before t (the first frame of
    // the stream when none is). `fromStart` tells whether it came from the
    // stream's beginning. False when nothing can be decoded.
    bool seekAtOrBefore(double t, AVFrame* out, bool* fromStart);
    // True when jumping to t by seeking skips decoding work.
    bool seekSavesWork(double t, double heldTime) const;

    std::optional<VideoFrame> convert(const AVFrame* f);
};

// Frames within this much of t count as at t: float times of the same tick.
inline constexpr double kTimeEpsilon = 1e-6;

}  // namespace vantrel
