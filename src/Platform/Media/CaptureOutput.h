#pragma once
// Shared plumbing of the camera and microphone file writers: one encoder
// feeding one stream of a fragmented file written under a hidden name beside
// its destination (see CaptureFile.h), finished into the destination.
// Not part of the media layer's interface.
#include "Platform/Media/FFmpegSupport.h"

#include <filesystem>
#include <string>

namespace vantrel::ffmpeg {

struct CaptureOutput {
    std::filesystem::path destination, partial;
    AVFormatContext* oc = nullptr;
    CodecPtr codec;
    AVStream* stream = nullptr;
    PacketPtr packet{av_packet_alloc()};
    bool failed = false;
    // Why the recorded file could not be finished into the destination; it
    // is then kept under `partial`.
    std::string finishProblem;

    ~CaptureOutput();
    // Opens the container (its kind from the destination's extension) and
    // one stream for `codec`, already configured but not opened.
    std::string open(const std::filesystem::path& destination, CodecPtr codec, AVDictionary** codecOptions);
    // Sends a frame (null: the end) and writes every packet it yields.
    bool encode(const AVFrame* frame);
    // Flushes, closes the recorded file and finishes it into the destination.
    // True once the destination is in place; else the recorded file stays,
    // readable up to its last whole fragment, and `finishProblem` says why.
    bool finish();
};

}  // namespace vantrel::ffmpeg
