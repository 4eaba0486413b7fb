/*
 * Encodes pictures as a GIF in two passes over libavfilter graphs. The first graph takes the
 * samples and yields a palette; the second maps each frame onto it, and the results go through the
 * encoder into the muxer. The calls must come in that order: samples, makePalette(), frames,
 * finish(). The input pointers of the two graphs double as the state: each is null while its pass
 * is not available, and calls that need it are then refused.
 */
#include "Platform/Media/GifEncoder.h"

#include "Platform/Base/FileBeside.h"
#include "Platform/Media/FFmpegSupport.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include <optional>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// GIF delays are whole hundredths of a second: frame i starts at
// floor(i x 100 / 15), so the delays run 6, 7, 7, ... and keep 15 frames a second.
int64_t gifTime(int64_t i) { return i * 20 / 3; }

struct GraphFree {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphFree>;

// Both kinds of input take BGRA pixels and count time in hundredths of a second, the unit
// gifTime() returns.
std::string bufferArgs(int w, int h) {
    return "video_size=" + std::to_string(w) + "x" + std::to_string(h) +
           ":pix_fmt=" + std::to_string(int(AV_PIX_FMT_BGRA)) + ":time_base=1/100:pixel_aspect=1/1";
}

// Hands a picture to a graph input; the graph copies it, since callers reuse
// their pictures.
bool feed(AVFilterContext* src, const QImage& picture, int64_t pts, AVFrame* in) {
    av_frame_unref(in);
    in->format = AV_PIX_FMT_BGRA;
    in->width = picture.width();
    in->height = picture.height();
    // The frame borrows the caller's pixels without a buffer reference, which is what makes the
    // graph copy them. The const_cast is needed because AVFrame has no const data pointers.
    in->data[0] = const_cast<uint8_t*>(picture.constBits());
    in->linesize[0] = int(picture.bytesPerLine());
    in->pts = pts;
    const bool ok = av_buffersrc_write_frame(src, in) >= 0;
    // Cleared so that the reused frame does not keep pointing at pixels the caller may free.
    in->data[0] = nullptr;
    return ok;
}

}  // namespace

struct GifEncoder::Impl {
    int width = 0, height = 0;
    std::optional<FileBeside> file;
    AVFormatContext* oc = nullptr;
    ffmpeg::CodecPtr enc;
    AVStream* st = nullptr;
    ffmpeg::PacketPtr packet;
    ffmpeg::FramePtr in{av_frame_alloc()}, filtered{av_frame_alloc()};

    // The palette's graph: samples in, 256 colours out.
    GraphPtr paletteGraph;
    // Owned by the graph, like the second graph's pointers below: they dangle once it is freed, so
    // they must be nulled with it.
    AVFilterContext *paletteSrc = nullptr, *paletteSink = nullptr;
    int64_t samples = 0;

    // The frames' graph: each frame mapped onto the palette.
    GraphPtr graph;
    AVFilterContext *src = nullptr, *sink = nullptr;

    // This body runs before the members are destroyed, so the output is closed before `file` goes.
    // After a successful finish() `pb` is already null and only the context, which owns the
    // stream, is left to free.
    ~Impl() {
        if (oc) {
            if (oc->pb) avio_closep(&oc->pb);
            avformat_free_context(oc);
        }
    }

    bool openPaletteGraph();
    bool openGraph(AVFrame* palette);
    bool pump();
    bool drain();
};

// The && chain stops at the first failure. Configuring comes last because it checks the links and
// settles the formats of the finished graph.
bool GifEncoder::Impl::openPaletteGraph() {
    paletteGraph.reset(avfilter_graph_alloc());
    AVFilterContext* gen = nullptr;
    return paletteGraph &&
           avfilter_graph_create_filter(&paletteSrc, avfilter_get_by_name("buffer"), "in",
                                        bufferArgs(width, height).c_str(), nullptr, paletteGraph.get()) >= 0 &&
           avfilter_graph_create_filter(&gen, avfilter_get_by_name("palettegen"), "gen", "max_colors=256", nullptr,
                                        paletteGraph.get()) >= 0 &&
           avfilter_graph_create_filter(&paletteSink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                        paletteGraph.get()) >= 0 &&
           avfilter_link(paletteSrc, 0, gen, 0) >= 0 && avfilter_link(gen, 0, paletteSink, 0) >= 0 &&
           avfilter_graph_config(paletteGraph.get(), nullptr) >= 0;
}

// Maps each frame onto the palette with error diffusion, redoing only the
// rectangle that changed since the frame before.
bool GifEncoder::Impl::openGraph(AVFrame* palette) {
    graph.reset(avfilter_graph_alloc());
    if (!graph) return false;
    AVFilterContext *pal = nullptr, *use = nullptr;
    // The palette's input takes the palette frame's own size, which is not the movie's.
    if (avfilter_graph_create_filter(&src, avfilter_get_by_name("buffer"), "in", bufferArgs(width, height).c_str(),
                                     nullptr, graph.get()) < 0 ||
        avfilter_graph_create_filter(&pal, avfilter_get_by_name("buffer"), "pal",
                                     bufferArgs(palette->width, palette->height).c_str(), nullptr, graph.get()) < 0 ||
        avfilter_graph_create_filter(&use, avfilter_get_by_name("paletteuse"), "use", "diff_mode=rectangle", nullptr,
                                     graph.get()) < 0 ||
        avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph.get()) <
            0)
        return false;
    // The encoder is opened for PAL8, so the sink must accept nothing else. This has to be set
    // before the graph is configured, when formats are negotiated.
    const AVPixelFormat fmts[] = {AV_PIX_FMT_PAL8, AV_PIX_FMT_NONE};
    if (av_opt_set_int_list(sink, "pix_fmts", fmts, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0 ||
        avfilter_link(src, 0, use, 0) < 0 || avfilter_link(pal, 0, use, 1) < 0 || avfilter_link(use, 0, sink, 0) < 0 ||
        avfilter_graph_config(graph.get(), nullptr) < 0)
        return false;
    // One palette for every frame: the filter keeps using the last one.
    palette->pts = 0;
    // The null frame ends the palette input, so the filter does not wait for another palette.
    return av_buffersrc_write_frame(pal, palette) >= 0 && av_buffersrc_add_frame(pal, nullptr) >= 0;
}

// Moves every frame the graph has ready through the encoder into the file.
bool GifEncoder::Impl::pump() {
    for (;;) {
        const int r = av_buffersink_get_frame(sink, filtered.get());
        // EAGAIN means the graph wants more input and EOF that it has been flushed: neither is a
        // failure.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        const int s = avcodec_send_frame(enc.get(), filtered.get());
        av_frame_unref(filtered.get());
        // Packets are drained after each frame, so the encoder has room to accept the next one.
        if (s < 0 || !drain()) return false;
    }
}

bool GifEncoder::Impl::drain() {
    for (;;) {
        const int r = avcodec_receive_packet(enc.get(), packet.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        // Writing the header may change the stream's time base, so the packet's times are
        // converted to the one it has now.
        av_packet_rescale_ts(packet.get(), enc->time_base, st->time_base);
        packet->stream_index = st->index;
        // The muxer takes over the packet's reference and leaves it blank, ready for the next
        // receive.
        if (av_interleaved_write_frame(oc, packet.get()) < 0) return false;
    }
}

// Each early return drops the Impl, whose destructor closes and frees whatever had been opened by
// then.
std::unique_ptr<GifEncoder> GifEncoder::open(const fs::path& destination, int width, int height,
                                             const std::string& partialPrefix) {
    ffmpeg::prepareLibrary();
    if (!ffmpeg::pictureSizeUsable(width, height)) return nullptr;
    auto d = std::make_unique<Impl>();
    d->width = width;
    d->height = height;
    d->file = FileBeside::create(destination, partialPrefix);
    if (!d->file || !d->in || !d->filtered) return nullptr;
    // FFmpeg opens the file again by its path, so this descriptor is not needed. The "file:"
    // prefix keeps a colon in the path from being read as a protocol name.
    d->file->closeFd();
    const std::string url = "file:" + d->file->path().string();
    if (avformat_alloc_output_context2(&d->oc, nullptr, "gif", url.c_str()) < 0 || !d->oc) return nullptr;
    AVDictionary* io = nullptr;
    av_dict_set(&io, "protocol_whitelist", "file", 0);
    const int r = avio_open2(&d->oc->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &io);
    av_dict_free(&io);
    if (r < 0) return nullptr;
    const AVCodec* gif = avcodec_find_encoder(AV_CODEC_ID_GIF);
    if (!gif) return nullptr;
    d->enc.reset(avcodec_alloc_context3(gif));
    if (!d->enc) return nullptr;
    d->enc->width = width;
    d->enc->height = height;
    d->enc->pix_fmt = AV_PIX_FMT_PAL8;
    d->enc->time_base = {1, 100};
    if (avcodec_open2(d->enc.get(), gif, nullptr) < 0) return nullptr;
    d->st = avformat_new_stream(d->oc, nullptr);
    if (!d->st || avcodec_parameters_from_context(d->st->codecpar, d->enc.get()) < 0) return nullptr;
    d->st->time_base = d->enc->time_base;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "loop", "0", 0);  // repeat forever
    const int h = avformat_write_header(d->oc, &opts);
    av_dict_free(&opts);
    if (h < 0) return nullptr;
    d->packet.reset(av_packet_alloc());
    if (!d->packet || !d->openPaletteGraph()) return nullptr;
    return std::unique_ptr<GifEncoder>(new GifEncoder(std::move(d)));
}

GifEncoder::GifEncoder(std::unique_ptr<Impl> d) : d_(std::move(d)) {}
GifEncoder::~GifEncoder() = default;

bool GifEncoder::addPaletteSample(const QImage& picture) {
    // The graph's input was configured for one size, and it is gone once makePalette() has run.
    if (!d_->paletteSrc || picture.width() != d_->width || picture.height() != d_->height) return false;
    // The sample's index serves as its time: it only has to increase.
    if (!feed(d_->paletteSrc, picture, d_->samples, d_->in.get())) return false;
    ++d_->samples;
    return true;
}

bool GifEncoder::makePalette() {
    // Returning here leaves paletteFailed_ untouched, which is how a caller tells missing samples
    // from a failure.
    if (d_->samples == 0) return false;
    ffmpeg::FramePtr palette(av_frame_alloc());
    // The palette filter gives its single frame only at the end of its input, so the null frame
    // must go in before the sink is read.
    paletteFailed_ = !palette || av_buffersrc_add_frame(d_->paletteSrc, nullptr) < 0 ||
                     av_buffersink_get_frame(d_->paletteSink, palette.get()) < 0 || !d_->openGraph(palette.get());
    d_->paletteGraph.reset();
    d_->paletteSrc = d_->paletteSink = nullptr;
    return !paletteFailed_;
}

bool GifEncoder::addFrame(const QImage& picture) {
    if (!d_->src || picture.width() != d_->width || picture.height() != d_->height) return false;
    // The time comes from the frame count rather than from summed delays, so rounding does not
    // build up: frame 15 starts at 15 x 20 / 3 = 100, exactly one second.
    if (!feed(d_->src, picture, gifTime(frames_), d_->in.get())) return false;
    // Counted once the graph has accepted the picture, so the next time moves on even if pump()
    // then fails.
    ++frames_;
    return d_->pump();
}

bool GifEncoder::finish() {
    Impl& d = *d_;
    // The graph is flushed before the encoder, since its last frames still have to be encoded.
    if (!d.src || av_buffersrc_add_frame(d.src, nullptr) < 0 || !d.pump()) return false;
    if (avcodec_send_frame(d.enc.get(), nullptr) < 0 || !d.drain()) return false;
    // Closing writes out buffered data and can fail, so it is checked before the commit. A failure
    // at any step skips the commit, and the destination keeps what it had.
    return av_write_trailer(d.oc) >= 0 && avio_closep(&d.oc->pb) >= 0 && d.file->commit();
}

}  // namespace vantrel
