#include "Platform/Media/CaptureOutput.h"

#include "Platform/Media/CaptureFile.h"

namespace vantrel::ffmpeg {

namespace fs = std::filesystem;

CaptureOutput::~CaptureOutput() {
    if (!oc) return;
    if (oc->pb) avio_closep(&oc->pb);
    avformat_free_context(oc);
    std::error_code ec;
    fs::remove(partial, ec);  // dropped unfinished: nothing is left behind
}

std::string CaptureOutput::open(const fs::path& dest, CodecPtr c, AVDictionary** codecOptions) {
    prepareLibrary();
    destination = dest;
    partial = CaptureFile::partialOf(dest);
    codec = std::move(c);
    const AVOutputFormat* format = av_guess_format(nullptr, dest.filename().string().c_str(), nullptr);
    if (!format) return "No container for " + dest.filename().string();
    int r = avformat_alloc_output_context2(&oc, format, nullptr, nullptr);
    if (r < 0) return errorText(r);
    if (format->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((r = avcodec_open2(codec.get(), codec->codec, codecOptions)) < 0) return "Encoder: " + errorText(r);
    stream = avformat_new_stream(oc, nullptr);
    if (!stream) return "Out of memory";
    stream->time_base = codec->time_base;
    avcodec_parameters_from_context(stream->codecpar, codec.get());
    std::error_code ec;
    fs::remove(partial, ec);
    if ((r = avio_open(&oc->pb, partial.c_str(), AVIO_FLAG_WRITE)) < 0) return errorText(r);
    // A fragment every half second, each handed to the system as it is cut:
    // a crash costs the last half second. The index waits for the first
    // fragment, so that it can say where the sound's encoder lead-in ends.
    oc->flush_packets = 1;
    AVDictionary* mux = nullptr;
    av_dict_set(&mux, "movflags", "+empty_moov+delay_moov+default_base_moof", 0);
    av_dict_set(&mux, "frag_duration", "500000", 0);
    r = avformat_write_header(oc, &mux);
    av_dict_free(&mux);
    if (r < 0) return errorText(r);
    return {};
}

bool CaptureOutput::encode(const AVFrame* frame) {
    if (failed) return false;
    int r = avcodec_send_frame(codec.get(), frame);
    if (r < 0 && r != AVERROR_EOF) return !(failed = true);
    while ((r = avcodec_receive_packet(codec.get(), packet.get())) == 0) {
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(oc, packet.get()) < 0) failed = true;
    }
    if (r != AVERROR(EAGAIN) && r != AVERROR_EOF) failed = true;
    return !failed;
}

bool CaptureOutput::finish() {
    if (!oc) return false;
    if (!failed) encode(nullptr);
    const bool whole = !failed && av_write_trailer(oc) >= 0;
    const bool closed = avio_closep(&oc->pb) >= 0;
    // From here on the recorded file stays, whatever fails: one whose writing
    // stopped short (a full disk) still reads up to its last whole fragment,
    // as after a crash, and is finished by a later try.
    avformat_free_context(oc);
    oc = nullptr;
    if (!whole || !closed) {
        finishProblem = "part of it could not be written";
        return false;
    }
    finishProblem = CaptureFile::finish(destination);
    return finishProblem.empty();
}

}  // namespace vantrel::ffmpeg
