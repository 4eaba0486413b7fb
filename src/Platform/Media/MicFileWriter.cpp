#include "Platform/Media/MicFileWriter.h"

#include "Platform/Media/M4aWriter.h"

#include <algorithm>
#include <array>

namespace vantrel {

struct MicFileWriter::Impl {
    std::unique_ptr<M4aWriter> file;
};

MicFileWriter::MicFileWriter() : d_(std::make_unique<Impl>()) {}
MicFileWriter::~MicFileWriter() = default;

std::unique_ptr<MicFileWriter> MicFileWriter::create(const std::filesystem::path& destination, std::string* error) {
    auto made = M4aWriter::create(destination, M4aOptions{kSampleRate, 1, kBitRate});
    if (!made) {
        if (error) *error = made.error().message;
        return nullptr;
    }
    std::unique_ptr<MicFileWriter> w(new MicFileWriter());
    w->d_->file = std::move(*made);
    return w;
}

bool MicFileWriter::write(const float* samples, size_t count) {
    position_ += int64_t(count);
    return d_->file->write(samples, count);
}

bool MicFileWriter::writeSilence(size_t count) {
    static const std::array<float, 4096> zeros{};
    position_ += int64_t(count);
    while (count > 0) {
        const size_t n = std::min(count, zeros.size());
        if (!d_->file->write(zeros.data(), n)) return false;
        count -= n;
    }
    return true;
}

bool MicFileWriter::finish() { return !d_->file->finish(); }

}  // namespace vantrel
