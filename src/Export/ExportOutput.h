#pragma once
// Plumbing shared by the MP4 and GIF writers: FFmpeg objects that free
// themselves, the number of processors this process may use, and pooled
// 4:2:0 frames. Not part of the export's interface.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

#include <memory>
#include <string>

namespace vantrel::exportio {

struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct PoolFree {
    void operator()(AVBufferPool* p) const { av_buffer_pool_uninit(&p); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using PoolPtr = std::unique_ptr<AVBufferPool, PoolFree>;

// An output file opened for writing through the "file" protocol only.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the muxer of `format` ("mp4", "gif") over `path`; false on failure.
    bool open(const std::string& path, const char* format);
    AVFormatContext* get() const { return ctx_; }

private:
    AVFormatContext* ctx_ = nullptr;
};

// Processors this process may run on (its affinity mask), at least 1.
int usableProcessors();

// Frames of one size in yuv420p whose buffers come back to a pool when the
// encoder has let go of them.
class I420Pool {
public:
    I420Pool(int width, int height);
    // A frame with writable planes, or null when memory is short.
    FramePtr take();
    int width() const { return w_; }
    int height() const { return h_; }

private:
    int w_, h_, strideY_, strideC_;
    PoolPtr pool_;
};

}  // namespace vantrel::exportio
