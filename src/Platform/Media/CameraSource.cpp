/*
 * Opens a capture input through libavdevice, decodes its video on one thread per source and hands
 * the pictures to registered sinks. acquire() keeps weak references to the sources it opened, so
 * callers with equal inputs share a running one, which closes when its last owner lets go. The
 * reader thread scales each decoded picture to a fixed-size YUV420P frame and calls the sinks
 * under sinksMutex_; when reading fails it marks the source lost and tells the sinks why. A frame
 * becomes an RGB image only on request.
 */
#include "Platform/Media/CameraSource.h"

#include "Platform/Base/HostClock.h"
#include "Platform/Media/CameraFrameImpl.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <pthread.h>

namespace vantrel {

using namespace ffmpeg;

// A frame without a picture reports 0 by 0.
int CameraFrame::width() const { return d ? d->frame->width : 0; }
int CameraFrame::height() const { return d ? d->frame->height : 0; }

// Returns a null image when there is no picture, the size is empty or no scaler can be made.
QImage CameraFrame::toImage(QSize size) const {
    if (!d || size.isEmpty()) return {};
    const AVFrame* f = d->frame.get();
    // The middle of the picture with the aspect of `size`.
    int cw = f->width, ch = f->height;
    // Cross-multiplying in 64 bits compares the aspects without rounding or overflow. For 1280x720
    // into 100x100, 128000 > 72000, so the width is cut to 720 and the full height stays.
    if (int64_t(cw) * size.height() > int64_t(ch) * size.width()) cw = int(int64_t(ch) * size.width() / size.height());
    else ch = int(int64_t(cw) * size.height() / size.width());
    // Offsets are made even because the chroma planes have half the width and height: in that
    // example x0 is 280 in luma and exactly 140 in chroma.
    const int x0 = ((f->width - cw) / 2) & ~1, y0 = ((f->height - ch) / 2) & ~1;
    const uint8_t* src[3] = {f->data[0] + y0 * f->linesize[0] + x0, f->data[1] + (y0 / 2) * f->linesize[1] + x0 / 2,
                             f->data[2] + (y0 / 2) * f->linesize[2] + x0 / 2};
    SwsContext* sws = sws_getContext(cw, ch, AV_PIX_FMT_YUV420P, size.width(), size.height(), AV_PIX_FMT_BGRA,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return {};
    QImage image(size, QImage::Format_RGB32);
    uint8_t* dst[1] = {image.bits()};
    const int dstStride[1] = {int(image.bytesPerLine())};
    sws_scale(sws, src, f->linesize, 0, ch, dst, dstStride);
    sws_freeContext(sws);
    return image;
}

struct CameraSource::Impl {
    FormatPtr format;
    CodecPtr decoder;
    int stream = -1;
    SwsContext* sws = nullptr;
    ~Impl() { sws_freeContext(sws); }
};

// The size is only a request: acquire() opens the device again without options when it answers
// EINVAL.
CameraSource::Input CameraSource::v4l2(const std::string& device) {
    return Input{"v4l2", device, {{"video_size", "1280x720"}}};
}

CameraSource::Input CameraSource::lavfi(const std::string& graph) { return Input{"lavfi", graph, {}}; }

CameraSource::Failure::Kind CameraSource::classify(int averror) {
    if (averror == AVERROR(ENOENT) || averror == AVERROR(ENODEV) || averror == AVERROR(ENXIO))
        return Failure::Kind::notFound;
    if (averror == AVERROR(EBUSY)) return Failure::Kind::busy;
    return Failure::Kind::other;
}

namespace {

std::mutex registryMutex;
std::vector<std::pair<CameraSource::Input, std::weak_ptr<CameraSource>>>& registry() {
    static std::vector<std::pair<CameraSource::Input, std::weak_ptr<CameraSource>>> r;
    return r;
}

}  // namespace

std::shared_ptr<CameraSource> CameraSource::acquire(const Input& input, Failure* failure) {
    // Held through the whole opening, so two callers with the same input cannot both open the
    // device.
    std::lock_guard lock(registryMutex);
    auto& list = registry();
    std::erase_if(list, [](const auto& e) { return e.second.expired(); });
    // A lost source may still have owners and so stay in the list; it is passed over, and a fresh
    // one is opened for the same input.
    for (const auto& [in, weak] : list)
        if (in == input)
            if (auto running = weak.lock(); running && !running->isLost()) return running;

    prepareLibrary();
    static std::once_flag devices;
    std::call_once(devices, [] { avdevice_register_all(); });
    auto fail = [&](Failure::Kind kind, std::string message) -> std::shared_ptr<CameraSource> {
        if (failure) *failure = Failure{kind, std::move(message)};
        return nullptr;
    };
    const AVInputFormat* format = av_find_input_format(input.format.c_str());
    if (!format) return fail(Failure::Kind::other, "No " + input.format + " input in this build");

    auto open = [&](bool withOptions, AVFormatContext** raw) {
        AVDictionary* opts = nullptr;
        if (withOptions)
            for (const auto& [k, v] : input.options) av_dict_set(&opts, k.c_str(), v.c_str(), 0);
        const int r = avformat_open_input(raw, input.url.c_str(), format, &opts);
        // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
        // whether or not opening worked.
        av_dict_free(&opts);
        return r;
    };
    AVFormatContext* raw = nullptr;
    int r = open(true, &raw);
    // A camera that cannot give the size asked for is opened at its own.
    if (r == AVERROR(EINVAL) && !input.options.empty()) r = open(false, &raw);
    if (r < 0) return fail(classify(r), errorText(r));
    // From here the smart pointer owns the input, so the early returns below close it.
    FormatPtr fmt(raw);
    if ((r = avformat_find_stream_info(fmt.get(), nullptr)) < 0) return fail(Failure::Kind::other, errorText(r));
    const int stream = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return fail(Failure::Kind::other, "The camera gives no pictures");
    auto decoder = openDecoder(fmt->streams[stream], 1);
    if (!decoder) return fail(Failure::Kind::other, decoder.error().message);

    std::shared_ptr<CameraSource> source(new CameraSource());
    source->input_ = input;
    source->d_ = std::make_unique<Impl>();
    source->d_->format = std::move(fmt);
    source->d_->decoder = std::move(decoder.value());
    source->d_->stream = stream;
    const AVCodecParameters* par = source->d_->format->streams[stream]->codecpar;
    // Rounded down to even for the 4:2:0 planes: 641x481 becomes 640x480, and a width of 1 becomes
    // 0 and is refused below.
    source->size_ = QSize(par->width & ~1, par->height & ~1);
    if (source->size_.isEmpty()) return fail(Failure::Kind::other, "The camera reports no picture size");
    // Started only once the fields run() reads without a lock are set. The thread holds a plain
    // pointer, not a reference, so it does not keep the source alive.
    source->thread_ = std::thread([s = source.get()] { s->run(); });
    pthread_setname_np(source->thread_.native_handle(), "vantrel.camera.in");
    list.emplace_back(input, source);
    return source;
}

// The join comes before any member is destroyed, because run() uses them until it returns. The
// flag is checked between reads, so this can wait for a read in progress.
CameraSource::~CameraSource() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

int CameraSource::addSink(FrameSink frames, LostSink lost) {
    std::lock_guard lock(sinksMutex_);
    const int id = nextSink_++;
    sinks_[id] = {std::move(frames), std::move(lost)};
    return id;
}

// run() holds the same mutex while it calls sinks, so from another thread this waits for a call in
// progress to end.
void CameraSource::removeSink(int id) {
    std::lock_guard lock(sinksMutex_);
    sinks_.erase(id);
}

void CameraSource::run() {
    PacketPtr packet(av_packet_alloc());
    FramePtr decoded(av_frame_alloc());
    std::string reason;
    while (!stop_) {
        int r = av_read_frame(d_->format.get(), packet.get());
        if (r == AVERROR(EAGAIN)) continue;
        if (r < 0) {
            reason = r == AVERROR_EOF ? "the camera stopped" : errorText(r);
            break;
        }
        // Stamped as it arrives: the frame was taken moments before.
        const double host = hostClockNow();
        if (packet->stream_index != d_->stream) {
            av_packet_unref(packet.get());
            continue;
        }
        r = avcodec_send_packet(d_->decoder.get(), packet.get());
        av_packet_unref(packet.get());
        if (r < 0 && r != AVERROR(EAGAIN)) continue;  // a broken frame; the next one may be fine
        // One packet may yield no picture or several; those it yields share its arrival time.
        while (!stop_ && avcodec_receive_frame(d_->decoder.get(), decoded.get()) == 0) {
            // Each picture gets its own buffer, since a sink may keep the frame after the call and
            // reuse would overwrite it.
            auto out = std::make_shared<CameraFrame::Impl>();
            out->frame.reset(av_frame_alloc());
            AVFrame* f = out->frame.get();
            f->format = AV_PIX_FMT_YUV420P;
            f->width = size_.width();
            f->height = size_.height();
            if (av_frame_get_buffer(f, 0) < 0) break;
            // Reuses the scaler while the decoded size and format stay the same and replaces it
            // when they change, so sinks keep getting frames of size_.
            d_->sws =
                sws_getCachedContext(d_->sws, decoded->width, decoded->height, AVPixelFormat(decoded->format), f->width,
                                     f->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!d_->sws) break;
            sws_scale(d_->sws, decoded->data, decoded->linesize, 0, decoded->height, f->data, f->linesize);
            av_frame_unref(decoded.get());
            CameraFrame frame{out};
            // Held during the calls, so a slow sink delays the next read as well as addSink() and
            // removeSink() on other threads.
            std::lock_guard lock(sinksMutex_);
            for (auto& [id, sink] : sinks_)
                if (sink.first) sink.first(frame, host);
        }
    }
    // A stop asked for by the destructor is not a loss, so the sinks are not told.
    if (stop_) return;
    // Set before the sinks are told, so an acquire() made in response does not get this source
    // back.
    lost_ = true;
    std::lock_guard lock(sinksMutex_);
    for (auto& [id, sink] : sinks_)
        if (sink.second) sink.second(reason);
}

}  // namespace vantrel
