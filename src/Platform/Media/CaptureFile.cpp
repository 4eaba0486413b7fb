#include "Platform/Media/CaptureFile.h"

#include "Platform/Base/FileBeside.h"
#include "Platform/Media/FFmpegSupport.h"
#include "Platform/Media/FragmentLayout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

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

// `bytes` in units of `unit` bytes with `digits` decimals, in the C locale.
std::string inUnit(uintmax_t bytes, double unit, int digits) {
    char text[48];
    const auto end = std::to_chars(text, text + sizeof text, double(bytes) / unit, std::chars_format::fixed, digits);
    return std::string(text, end.ptr);
}

struct Unit {
    double bytes;
    const char* name;
    int digits;  // decimals shown at first
};

Unit unitOf(uintmax_t bytes) {
    return bytes >= 1'000'000'000 ? Unit{1e9, " GB", 1}
           : bytes >= 1'000'000   ? Unit{1e6, " MB", 0}
           : bytes >= 1'000       ? Unit{1e3, " KB", 0}
                                  : Unit{1, " bytes", 0};
}

std::string inBytes(uintmax_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// `bytes` in a unit of its own, as a size alone is shown.
std::string alone(uintmax_t bytes) {
    const Unit unit = unitOf(bytes);
    return unit.bytes > 1 ? inUnit(bytes, unit.bytes, unit.digits) + unit.name : inBytes(bytes);
}

// "3.6 GB" and "3.4 GB", "1.05 MB" and "1.00 MB", "420 MB" and "3 KB": two
// sizes in the unit of the larger, with one more digit at a time while they
// would read the same, and in bytes when even three more are not enough. A
// size that would read as none there is shown in its own unit.
std::pair<std::string, std::string> sizesApart(uintmax_t a, uintmax_t b) {
    const Unit unit = unitOf(std::max(a, b));
    if (unit.bytes > 1)
        for (int digits = unit.digits; digits <= unit.digits + 3; ++digits) {
            std::string ta = inUnit(a, unit.bytes, digits), tb = inUnit(b, unit.bytes, digits);
            if (ta == tb && a != b) continue;
            auto none = [](const std::string& t) { return t.find_first_not_of("0.") == std::string::npos; };
            return {none(ta) ? alone(a) : ta + unit.name, none(tb) ? alone(b) : tb + unit.name};
        }
    return {inBytes(a), inBytes(b)};
}

// The recorded file as FFmpeg reads it: through `read` at a position of our
// own, so that a read the system refuses is told apart from the end of the
// file, which FFmpeg's own reading would take it for.
struct Source {
    int fd = -1;
    int64_t size = 0;
    int64_t at = 0;
    ReadAt read;
    int failure = 0;  // errno of the first read the system refused
    AVIOContext* io = nullptr;

    ~Source() {
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fd >= 0) ::close(fd);
    }

    static int readPacket(void* opaque, uint8_t* buffer, int size) {
        auto* s = static_cast<Source*>(opaque);
        // Nothing past what is kept is read.
        if (s->at >= s->size) return AVERROR_EOF;
        size = int(std::min<int64_t>(size, s->size - s->at));
        ssize_t n;
        do {
            errno = 0;
            n = s->read(s->fd, buffer, size_t(size), off_t(s->at));
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            if (!s->failure) s->failure = errno ? errno : EIO;
            return AVERROR(s->failure);
        }
        if (n == 0) return AVERROR_EOF;
        s->at += n;
        return int(n);
    }

    static int64_t seekTo(void* opaque, int64_t offset, int whence) {
        auto* s = static_cast<Source*>(opaque);
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE) return s->size;
        const int64_t to = whence == SEEK_SET   ? offset
                           : whence == SEEK_CUR ? s->at + offset
                           : whence == SEEK_END ? s->size + offset
                                                : -1;
        if (to < 0) return AVERROR(EINVAL);
        s->at = to;
        return to;
    }
};

}  // namespace

fs::path partialOf(const fs::path& destination) {
    return destination.parent_path() / ("." + destination.filename().string() + ".partial");
}

std::string noRoomText(const fs::path& destination, const fs::path& folder, uintmax_t needs, uintmax_t free) {
    const auto [needsText, freeText] = sizesApart(needs, free);
    return "Not enough free space to finish " + destination.filename().string() + ": it needs " + needsText + " in " +
           folder.string() + ", and " + freeText + " is free";
}

std::string roomProblem(const fs::path& destination, uintmax_t bytes) {
    struct statvfs fsInfo {};
    const fs::path folder = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
    if (::statvfs(folder.c_str(), &fsInfo) != 0) return {};
    const uintmax_t free = uintmax_t(fsInfo.f_bavail) * uintmax_t(fsInfo.f_frsize);
    if (free >= bytes) return {};
    return noRoomText(destination, folder, bytes, free);
}

namespace {

// Why the recorded file at partialOf(`destination`) was not finished, in the
// user's words.
std::string keptAsRecorded(const fs::path& destination, const std::string& why) {
    return "The recording of " + destination.filename().string() + " " + why +
           ": it was not finished and is kept as recorded, as " + partialOf(destination).string();
}

std::string unreadable(const fs::path& destination, int error) {
    return keptAsRecorded(destination, std::string("could not be read from the disk (") + std::strerror(error) + ")");
}

// Opens the recorded file for `source`.
std::string openFile(const fs::path& partial, Source& source) {
    source.fd = ::open(partial.c_str(), O_RDONLY | O_CLOEXEC);
    if (source.fd < 0) return "No file at " + partial.string();
    struct stat st {};
    if (::fstat(source.fd, &st) != 0 || !S_ISREG(st.st_mode)) return "Not a regular file: " + partial.string();
    source.size = st.st_size;
    return {};
}

// Reads the stream headers of the recorded file, opened in `source`.
std::string openInput(const fs::path& partial, Source& source, FormatPtr& input) {
    constexpr int kBuffer = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
    if (!buffer) return "out of memory";
    source.io = avio_alloc_context(buffer, kBuffer, 0, &source, &Source::readPacket, nullptr, &Source::seekTo);
    if (!source.io) {
        av_free(buffer);
        return "out of memory";
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return "out of memory";
    raw->pb = source.io;
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* opts = nullptr;
    // References to other files inside it are never followed.
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    int r = avformat_open_input(&raw, partial.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (r < 0) return "Not a readable movie (" + errorText(r) + "): " + partial.string();
    input.reset(raw);
    // Reading the stream headers may decode a frame: one whose declared size
    // is absurd is refused by the decoder before its picture is allocated.
    std::vector<AVDictionary*> streamOptions(raw->nb_streams, nullptr);
    for (auto& o : streamOptions) av_dict_set_int(&o, "max_pixels", kMaxPicturePixels, 0);
    r = avformat_find_stream_info(raw, streamOptions.empty() ? nullptr : streamOptions.data());
    for (auto& o : streamOptions) av_dict_free(&o);
    if (r < 0) return "The movie's streams cannot be read (" + errorText(r) + "): " + partial.string();
    return {};
}

}  // namespace

std::string finish(const fs::path& destination, const ReadAt& read, const std::function<bool()>& stopped) {
    prepareLibrary();
    const fs::path partial = partialOf(destination);
    Source source;
    source.read =
        read ? read : [](int fd, void* buffer, size_t size, off_t at) { return ::pread(fd, buffer, size, at); };
    if (std::string problem = openFile(partial, source); !problem.empty()) return problem;
    // The copy ends early only in a last fragment torn by a crash: what comes
    // before it is read, nothing from it on. A break in the chain of boxes
    // that whole fragments follow is damage: finishing would lose them.
    const FragmentLayout layout = FragmentLayout::of(source.fd, source.size, source.read);
    if (layout.readError) return unreadable(destination, layout.readError);
    if (layout.kind == FragmentLayout::Kind::damaged) return keptAsRecorded(destination, "is damaged before its end");
    source.size = layout.end;
    // A packet cut short may still end the copy in the last fragment of a
    // file whose chain of fragments is whole; what is kept of a torn one must
    // read to its end.
    const int64_t tornFrom = layout.kind == FragmentLayout::Kind::torn ? layout.end : layout.lastFragment;

    FormatPtr input;
    std::string problem = openInput(partial, source, input);
    // A header read only in part may name fewer streams than were recorded.
    if (source.failure) return unreadable(destination, source.failure);
    if (!problem.empty()) return problem;
    AVFormatContext* in = input.get();
    // The finished file holds the same packets: it needs about as much room
    // as the recorded one, which stays until the finished one is in place.
    std::error_code ec;
    if (auto room = roomProblem(destination, uintmax_t(source.size)); !room.empty()) return room;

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
    // 0 included, so the finished file plays exactly what was recorded. The
    // last fragment, torn by a crash, ends the copy; what came before it
    // stays. Anything else that stops the reading before the end of the file
    // would lose what follows it, so the finish fails instead.
    PacketPtr packet(av_packet_alloc());
    int64_t copied = 0;
    bool torn = false;
    while ((r = av_read_frame(in, packet.get())) >= 0) {
        if (stopped && stopped()) {
            av_packet_unref(packet.get());
            return "the finish of " + destination.string() + " was stopped";
        }
        if (packet->flags & AV_PKT_FLAG_CORRUPT) {  // cut off by the end of the file, or damaged
            const int64_t at = packet->pos;
            av_packet_unref(packet.get());
            if (!source.failure && at >= 0 && at < tornFrom)
                return keptAsRecorded(destination, "is damaged before its end");
            torn = true;
            break;
        }
        if (packet->stream_index < 0 || unsigned(packet->stream_index) >= mapped) {
            av_packet_unref(packet.get());
            continue;
        }
        const AVStream* from = in->streams[packet->stream_index];
        av_packet_rescale_ts(packet.get(), from->time_base, out.oc->streams[packet->stream_index]->time_base);
        packet->pos = -1;
        if (const int w = av_interleaved_write_frame(out.oc, packet.get()); w < 0) return errorText(w);
        ++copied;
    }
    if (source.failure) return unreadable(destination, source.failure);
    if (!torn && r != AVERROR_EOF && avio_tell(in->pb) < tornFrom)
        return keptAsRecorded(destination, "could not be read to its end (" + errorText(r) + ")");
    if (copied == 0) return "nothing was recorded";
    if ((r = av_write_trailer(out.oc)) < 0) return errorText(r);
    if ((r = avio_closep(&out.oc->pb)) < 0) return errorText(r);
    if (!file->commit()) return "cannot put " + destination.string() + " in place: " + std::strerror(errno);
    input.reset();
    fs::remove(partial, ec);
    return {};
}

}  // namespace vantrel::CaptureFile
