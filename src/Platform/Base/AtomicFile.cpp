#include "Platform/Base/AtomicFile.h"

#include "Platform/Base/FileBeside.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

std::string describe(const std::filesystem::path& path, int err, std::string_view what) {
    std::string text = "could not write " + path.string() + ": " + std::string(what);
    if (err != 0) text += " (" + std::string(std::strerror(err)) + ")";
    return text;
}

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

FileWriteError::FileWriteError(const std::filesystem::path& path, int errnoValue, std::string_view what)
    : std::runtime_error(describe(path, errnoValue, what)), errno_(errnoValue) {}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    auto file = FileBeside::create(path);
    if (!file) throw FileWriteError(path, errno, "cannot create a temporary file");
    if (!writeAll(file->fd(), bytes)) throw FileWriteError(path, errno, "write failed");
    if (!file->commit()) throw FileWriteError(path, errno, "flush, close or rename failed");
}

bool tryWriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    try {
        writeFileAtomically(path, bytes);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

bool readWholeFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace vantrel
