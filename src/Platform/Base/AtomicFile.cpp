#include "Platform/Base/AtomicFile.h"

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

mode_t currentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

FileWriteError::FileWriteError(const std::filesystem::path& path, int errnoValue, std::string_view what)
    : std::runtime_error(describe(path, errnoValue, what)), errno_(errnoValue) {}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string tmpl = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) throw FileWriteError(path, errno, "cannot create a temporary file");

    auto fail = [&](std::string_view what) {
        int err = errno;
        ::close(fd);
        ::unlink(tmpl.c_str());
        throw FileWriteError(path, err, what);
    };

    // mkstemp creates the file private to the user; give it the permissions a
    // plain new file would have, or keep those of the file it replaces.
    struct stat existing {};
    mode_t mode = (::stat(path.c_str(), &existing) == 0) ? (existing.st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(fd, mode) != 0) fail("cannot set permissions");
    if (!writeAll(fd, bytes)) fail("write failed");
    if (::fsync(fd) != 0) fail("flush failed");
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmpl.c_str());
        throw FileWriteError(path, err, "close failed");
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmpl.c_str());
        throw FileWriteError(path, err, "rename failed");
    }
    // Make the rename itself durable.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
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
