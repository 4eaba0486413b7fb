#include "Platform/Media/CaptureFile.h"

#include "Platform/Base/FileBeside.h"
#include "Platform/Media/FFmpegSupport.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace vantrel::CaptureFile {

namespace fs = std::filesystem;
using namespace ffmpeg;

namespace {

struct Output {
    AVFormatContext* oc = nullptr;
    ~Output() {
        if (!oc) return;
        if (oc->pb) avio_closep(&oc->pb);
        avformat_free_context(oc);
    }
};

// "3.6 GB", "420 MB", in the C locale.
std::string sizeText(uintmax_t bytes) {
    const double mb = std::max(double(bytes) / 1e6, 1.0);
    const bool gb = mb >= 1000;
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, gb ? mb / 1000 : mb, std::chars_format::fixed, gb ? 1 : 0);
    return std::string(text, end.ptr) + (gb ? " GB" : " MB");
}

}  // namespace

fs::path partialOf(const fs::path& destination) {
    return destination.parent_path() / ("." + destination.filename().string() + ".partial");
}

std::string roomProblem(const fs::path& destination, uintmax_t bytes) {
    struct statvfs fsInfo {};
    const fs::path folder = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
    if (::statvfs(folder.c_str(), &fsInfo) != 0) return {};
    const uintmax_t free = uintmax_t(fsInfo.f_bavail) * uintmax_t(fsInfo.f_frsize);
    if (free >= bytes) return {};
    return "Not enough free space to finish " + destination.filename().string() + ": it needs " + sizeText(bytes) +
           " in " + folder.string() + ", and " + sizeText(free) + " is free";
}

std::string finish(const fs::path& destination) {
    prepareLibrary();
    const fs::path partial = partialOf(destination);
    auto input = openLocalInput(partial.string());
    if (!input) return input.error().message;
    AVFormatContext* in = input->get();
    // The finished file holds the same packets: it needs about as much room
    // as the recorded one, which stays until the finished one is in place.
    std::error_code ec;
    const uintmax_t size = fs::file_size(partial, ec);
    if (!ec)
        if (auto problem = roomProblem(destination, size); !problem.empty()) return problem;

    auto file = FileBeside::create(destination, "." + destination.filename().string() + ".finishing-");
    if (!file) return "cannot create a file beside " + destination.string() + ": " + std::strerror(errno);
    file->closeFd();
    Output out;
    const AVOutputFormat* format = av_guess_format(nullptr, destination.filename().string().c_str(), nullptr);
    if (!format) return "no container for " + destination.filename().string();
    // Named, so that moving the index to the front can open the file again.
    int r = avformat_alloc_output_context2(&out.oc, format, nullptr, file->path().c_str());
    if (r < 0) return errorText(r);
    bool soundOnly = true;
    // The streams the file declares up front are copied; any a reader meets
    // only later on has no place in the finished file and is passed over.
    const unsigned mapped = in->nb_streams;
    for (unsigned i = 0; i < mapped; ++i) {
        const AVStream* from = in->streams[i];
        AVStream* to = avformat_new_stream(out.oc, nullptr);
        if (!to || avcodec_parameters_copy(to->codecpar, from->codecpar) < 0) return "out of memory";
        to->codecpar->codec_tag = 0;
        to->time_base = from->time_base;
        soundOnly = soundOnly && from->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    }
    if ((r = avio_open(&out.oc->pb, file->path().c_str(), AVIO_FLAG_WRITE)) < 0) return errorText(r);
    AVDictionary* mux = nullptr;
    // A sound file carries its index in front, as players of sound expect; a
    // movie keeps it at the end, where the camera's movies always had it.
    if (soundOnly) av_dict_set(&mux, "movflags", "+faststart", 0);
    r = avformat_write_header(out.oc, &mux);
    av_dict_free(&mux);
    if (r < 0) return errorText(r);

    // The packets keep their times as they are, the encoder's lead-in before
    // 0 included, so the finished file plays exactly what was recorded. A
    // fragment torn by the crash ends the copy; what came before it stays.
    PacketPtr packet(av_packet_alloc());
    int64_t copied = 0;
    while (av_read_frame(in, packet.get()) >= 0) {
        if (packet->flags & AV_PKT_FLAG_CORRUPT) {  // cut off by the end of the file
            av_packet_unref(packet.get());
            break;
        }
        if (packet->stream_index < 0 || unsigned(packet->stream_index) >= mapped) {
            av_packet_unref(packet.get());
            continue;
        }
        const AVStream* from = in->streams[packet->stream_index];
        av_packet_rescale_ts(packet.get(), from->time_base, out.oc->streams[packet->stream_index]->time_base);
        packet->pos = -1;
        if ((r = av_interleaved_write_frame(out.oc, packet.get())) < 0) return errorText(r);
        ++copied;
    }
    if (copied == 0) return "nothing was recorded";
    if ((r = av_write_trailer(out.oc)) < 0) return errorText(r);
    if ((r = avio_closep(&out.oc->pb)) < 0) return errorText(r);
    if (!file->commit()) return "cannot put " + destination.string() + " in place: " + std::strerror(errno);
    input->reset();
    fs::remove(partial, ec);
    return {};
}

}  // namespace vantrel::CaptureFile
