#include "Platform/Base/AtomicFile.h"

#include "Platform/Base/FileBeside.h"

#include <cctype>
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

FileWriteError::FileWriteError(const std::filesystem::path& path, int errnoValue)
    : std::runtime_error(fileWriteCause(path, errnoValue)), errno_(errnoValue) {}

std::string fileWriteCause(const std::filesystem::path& path, int errnoValue) {
    const std::string name = path.filename().string();
    switch (errnoValue) {
        case 0: return name + " could not be written";
        // Only a folder refuses to be replaced by a file this way.
        case EISDIR: return name + " is a folder";
        case ENOSPC: return "the disk is full";
        // The temporary file could not be made beside it: its folder was
        // removed or moved away (to the Trash, say) meanwhile.
        case ENOENT: return "the folder of " + name + " is gone";
        default: break;
    }
    // The system's own words, read as the middle of a sentence: "Permission
    // denied" becomes "permission denied", an "I/O" stays as it is.
    std::string reason = std::strerror(errnoValue);
    if (reason.size() > 1 && std::isupper(static_cast<unsigned char>(reason[0])) &&
        std::islower(static_cast<unsigned char>(reason[1])))
        reason[0] = char(std::tolower(static_cast<unsigned char>(reason[0])));
    return reason + " (" + name + ")";
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    // Which step failed (making the temporary file, writing, flushing or
    // renaming it) says nothing a user can act on; the cause does.
    auto file = FileBeside::create(path);
    if (!file) throw FileWriteError(path, errno);
    if (!writeAll(file->fd(), bytes)) throw FileWriteError(path, errno);
    if (!file->commit()) throw FileWriteError(path, errno);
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
