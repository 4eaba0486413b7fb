/*
 * Provides an output file for a muxer, a processor count and pooled YUV 4:2:0 frames. The file
 * object owns its context from open until destruction, even when opening fails halfway. Frames
 * carry their own buffer reference back to the pool.
 */
#include "Export/ExportOutput.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <sched.h>

namespace vantrel::exportio {

// Freeing the context does not close its file, so closing comes first.
OutputFile::~OutputFile() {
    if (!ctx_) return;
    if (ctx_->pb && !(ctx_->oformat->flags & AVFMT_NOFILE)) avio_closep(&ctx_->pb);
    avformat_free_context(ctx_);
}

bool OutputFile::open(const std::string& path, const char* format) {
    if (avformat_alloc_output_context2(&ctx_, nullptr, format, nullptr) < 0 || !ctx_) return false;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    // The explicit protocol keeps a folder name such as "http:x" a folder.
    const int r = avio_open2(&ctx_->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE, nullptr, &opts);
    av_dict_free(&opts);
    return r >= 0;
}

// Counts the processors the calling thread may run on, not those installed; 1 if the query fails.
int usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    return 1;
}

namespace {
// Rounds up to a multiple of 64: 1920 stays 1920, 961 becomes 1024.
constexpr int align64(int v) { return (v + 63) & ~63; }
}  // namespace

I420Pool::I420Pool(int width, int height)
    : w_(width), h_(height), strideY_(align64(width)), strideC_(align64((width + 1) / 2)) {
    const size_t bytes = size_t(strideY_) * h_ + 2 * size_t(strideC_) * ((h_ + 1) / 2) + 64;
    pool_.reset(av_buffer_pool_init(bytes, nullptr));
}

// All three planes lie in buf[0], one after another, so releasing its last reference recycles them
// together.
FramePtr I420Pool::take() {
    if (!pool_) return nullptr;
    FramePtr f(av_frame_alloc());
    if (!f) return nullptr;
    f->buf[0] = av_buffer_pool_get(pool_.get());
    if (!f->buf[0]) return nullptr;
    f->format = AV_PIX_FMT_YUV420P;
    f->width = w_;
    f->height = h_;
    f->linesize[0] = strideY_;
    f->linesize[1] = f->linesize[2] = strideC_;
    f->data[0] = f->buf[0]->data;
    f->data[1] = f->data[0] + size_t(strideY_) * h_;
    f->data[2] = f->data[1] + size_t(strideC_) * ((h_ + 1) / 2);
    return f;
}

}  // namespace vantrel::exportio
