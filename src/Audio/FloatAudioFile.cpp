/*
 * Writes and reads float sample files with one fixed 68-byte header, so both sides can rely on
 * constant offsets. The writer starts with a header that states no frames, interleaves and appends
 * blocks while counting them, and on commit patches the real size, closes the stream and only then
 * lets the file take its final name. The reader checks the header once, then serves planar blocks
 * from a tracked frame position.
 */
#include "Audio/FloatAudioFile.h"

#include "Platform/Base/AtomicFile.h"
#include "Platform/Base/FileBeside.h"

#include <bit>
#include <cerrno>
#include <cstring>

namespace vantrel {

namespace {

// Core Audio Format values are big-endian.
void putBE(std::string& out, uint64_t v, int bytes) {
    // Sends the highest byte first: the value 1 in 2 bytes becomes 00 01.
    for (int i = bytes - 1; i >= 0; --i) out.push_back(char((v >> (8 * i)) & 0xff));
}
uint64_t getBE(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

constexpr size_t kHeaderBytes = 8 + 12 + 32 + 12 + 4;  // file header, desc chunk, data chunk head, edit count
// The size field sits at byte 56, after the 52 bytes of file header and desc chunk and the 4
// letters of "data".
constexpr size_t kDataSizeOffset = 8 + 12 + 32 + 4;

std::string header(double rate, int channels, uint64_t frames) {
    std::string h;
    h += "caff";
    putBE(h, 1, 2);  // version
    putBE(h, 0, 2);  // flags
    h += "desc";
    putBE(h, 32, 8);
    putBE(h, std::bit_cast<uint64_t>(rate), 8);
    h += "lpcm";
    putBE(h, 1 | 2, 4);                   // float, little-endian
    putBE(h, uint64_t(4 * channels), 4);  // bytes per packet
    putBE(h, 1, 4);                       // frames per packet
    putBE(h, uint64_t(channels), 4);
    putBE(h, 32, 4);  // bits per channel
    h += "data";
    // The size includes the 4 bytes of the edit count: 1000 stereo frames give 8004, from which
    // the reader gets (8004 - 4) / 8 = 1000.
    putBE(h, frames * 4 * uint64_t(channels) + 4, 8);
    putBE(h, 0, 4);  // edit count
    return h;
}

}  // namespace

FloatAudioFileWriter::FloatAudioFileWriter(const std::filesystem::path& path, double sampleRate, int channels)
    : path_(path), channels_(channels) {
    beside_ = FileBeside::create(path);
    if (!beside_) throw FileWriteError(path_, errno, "cannot create the audio file");
    file_ = ::fdopen(beside_->fd(), "wb");
    if (!file_) throw FileWriteError(path_, errno, "cannot create the audio file");
    // Must follow a successful fdopen: until then beside_ still has to look after the descriptor,
    // and afterwards two owners would both close it.
    beside_->releaseFd();  // the stream owns it now
    std::string h = header(sampleRate, channels, 0);
    if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) fail("cannot write the audio file");
}

FloatAudioFileWriter::~FloatAudioFileWriter() {
    if (file_) std::fclose(file_);
}

void FloatAudioFileWriter::fail(const char* what) {
    // Taken before fclose, which may change errno. EIO stands in when the failed call set nothing.
    int e = errno ? errno : EIO;
    if (file_) std::fclose(file_);
    // Later calls to `append` or `commit` now throw EBADF instead of using a closed stream.
    // Closing here also serves the constructor, whose throw means the destructor will not run.
    file_ = nullptr;
    beside_.reset();
    throw FileWriteError(path_, e, what);
}

void FloatAudioFileWriter::append(const float* const* planes, size_t frames) {
    if (!file_) throw FileWriteError(path_, EBADF, "the audio file is closed");
    interleaved_.resize(frames * size_t(channels_));
    // In stereo, frame 2 of channel 1 lands at index 2 x 2 + 1 = 5.
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels_; ++c) interleaved_[i * size_t(channels_) + size_t(c)] = planes[c][i];
    static_assert(std::endian::native == std::endian::little, "samples are stored little-endian");
    // Cleared so that `fail` cannot report a stale value from an earlier call.
    errno = 0;
    if (frames && std::fwrite(interleaved_.data(), sizeof(float), interleaved_.size(), file_) != interleaved_.size())
        fail("cannot write the audio file");
    frames_ += frames;
}

void FloatAudioFileWriter::commit() {
    if (!file_) throw FileWriteError(path_, EBADF, "the audio file is closed");
    std::string size;
    putBE(size, frames_ * 4 * uint64_t(channels_) + 4, 8);
    errno = 0;
    // Overwrites only the 8 size bytes; the samples after them stay as they are.
    if (std::fseek(file_, long(kDataSizeOffset), SEEK_SET) != 0 ||
        std::fwrite(size.data(), 1, size.size(), file_) != size.size() || std::fflush(file_) != 0)
        fail("cannot write the audio file");
    // Buffered data can still fail to reach the file at close, so the result is checked before the
    // rename. The stream is gone even on failure, hence file_ is cleared on both paths.
    if (std::fclose(file_) != 0) {
        file_ = nullptr;
        int e = errno;
        beside_.reset();
        throw FileWriteError(path_, e, "cannot write the audio file");
    }
    file_ = nullptr;
    if (!beside_->commit()) throw FileWriteError(path_, errno, "cannot move the audio file into place");
}

void writeFloatFile(const PcmBuffer& buffer, const std::filesystem::path& url) {
    int channels = int(buffer.channels.size());
    if (channels < 1) throw FileWriteError(url, EINVAL, "an audio buffer without channels");
    FloatAudioFileWriter w(url, buffer.sampleRate, channels);
    std::vector<const float*> planes(static_cast<size_t>(channels), nullptr);
    // The length is that of the first channel, so the others must be at least as long. A buffer of
    // no frames yields a file with just the header.
    size_t n = buffer.frameLength();
    constexpr size_t kChunk = 65536;
    for (size_t at = 0; at < n; at += kChunk) {
        for (int c = 0; c < channels; ++c) planes[size_t(c)] = buffer.channels[size_t(c)].data() + at;
        // 100000 frames go out as 65536 and then 34464.
        w.append(planes.data(), std::min(kChunk, n - at));
    }
    w.commit();
}

FloatAudioFileReader::FloatAudioFileReader(const std::filesystem::path& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) throw FileWriteError(path, errno, "cannot open the audio file");
    unsigned char h[kHeaderBytes];
    // Accepts just the layout `header` produces: the format flags must be 3 (float, little-endian)
    // and the samples 32 bits wide.
    bool ok = std::fread(h, 1, sizeof h, file_) == sizeof h && std::memcmp(h, "caff", 4) == 0 &&
              std::memcmp(h + 8, "desc", 4) == 0 && std::memcmp(h + 28, "lpcm", 4) == 0 && getBE(h + 32, 4) == 3 &&
              getBE(h + 48, 4) == 32 && std::memcmp(h + 52, "data", 4) == 0;
    if (ok) {
        rate_ = std::bit_cast<double>(getBE(h + 20, 8));
        channels_ = int(getBE(h + 44, 4));
        uint64_t bytes = getBE(h + 56, 8);
        // At least 4 bytes are required so that taking off the edit count cannot wrap; the rate
        // test also rejects NaN.
        ok = channels_ >= 1 && channels_ <= 8 && rate_ > 0 && bytes >= 4;
        if (ok) frames_ = (bytes - 4) / (4 * uint64_t(channels_));
    }
    if (!ok) {
        // The destructor does not run when a constructor throws, so the stream is closed here.
        std::fclose(file_);
        file_ = nullptr;
        throw FileWriteError(path, EINVAL, "not a float audio file");
    }
}

FloatAudioFileReader::~FloatAudioFileReader() {
    if (file_) std::fclose(file_);
}

size_t FloatAudioFileReader::read(std::vector<std::vector<float>>& out, size_t frames) {
    out.resize(size_t(channels_));
    // position_ never passes frames_, since both `read` and `seek` clamp to it, so the subtraction
    // cannot wrap.
    size_t want = size_t(std::min<uint64_t>(frames, frames_ - position_));
    interleaved_.resize(want * size_t(channels_));
    // The item size is a whole frame, so a frame cut off at the end of a short file is not
    // counted.
    size_t got = want ? std::fread(interleaved_.data(), sizeof(float) * size_t(channels_), want, file_) : 0;
    for (int c = 0; c < channels_; ++c) {
        auto& o = out[size_t(c)];
        o.resize(got);
        for (size_t i = 0; i < got; ++i) o[i] = interleaved_[i * size_t(channels_) + size_t(c)];
    }
    position_ += got;
    return got;
}

bool FloatAudioFileReader::seek(uint64_t frame) {
    frame = std::min(frame, frames_);
    // Frame 1000 of a stereo file starts at byte 68 + 8000 = 8068.
    const uint64_t offset = kHeaderBytes + frame * 4 * uint64_t(channels_);
    if (fseeko(file_, off_t(offset), SEEK_SET) != 0) return false;
    // Moved only after the seek succeeded, so a failure leaves the old position.
    position_ = frame;
    return true;
}

}  // namespace vantrel
