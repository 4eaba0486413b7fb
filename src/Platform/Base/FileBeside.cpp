#include "Platform/Base/FileBeside.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool syncPath(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::optional<FileBeside> FileBeside::create(const fs::path& destination, const std::string& prefix) {
    const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
    const std::string head = prefix.empty() ? "." + destination.filename().string() + "." : prefix;
    std::string pattern = (folder / (head + "XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return std::nullopt;
    // mkstemp makes the file private to the user; give it the permissions a
    // plain new file would have, or keep those of the file it replaces.
    struct stat existing {};
    const mode_t mode =
        ::stat(destination.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~currentUmask());
    ::fchmod(fd, mode);
    return FileBeside(pattern, destination, fd);
}

FileBeside::FileBeside(FileBeside&& other) noexcept
    : path_(std::move(other.path_)),
      destination_(std::move(other.destination_)),
      fd_(other.fd_),
      committed_(other.committed_) {
    other.fd_ = -1;
    other.path_.clear();
}

FileBeside& FileBeside::operator=(FileBeside&& other) noexcept {
    if (this != &other) {
        discard();
        path_ = std::move(other.path_);
        destination_ = std::move(other.destination_);
        fd_ = other.fd_;
        committed_ = other.committed_;
        other.fd_ = -1;
        other.path_.clear();
    }
    return *this;
}

FileBeside::~FileBeside() { discard(); }

void FileBeside::discard() {
    closeFd();
    if (!committed_ && !path_.empty()) ::unlink(path_.c_str());
    path_.clear();
}

int FileBeside::releaseFd() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void FileBeside::closeFd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool FileBeside::commit() {
    if (path_.empty() || committed_) {
        errno = EINVAL;
        return false;
    }
    auto fail = [&] {
        const int err = errno;
        closeFd();
        ::unlink(path_.c_str());
        path_.clear();
        errno = err;
        return false;
    };
    // On disk before it takes the place of an older file, so that a crash
    // right after cannot leave an empty file where a good one stood.
    if (fd_ >= 0) {
        if (::fsync(fd_) != 0) return fail();
        const int fd = releaseFd();
        if (::close(fd) != 0) return fail();
    } else if (!syncPath(path_, 0)) {
        return fail();
    }
    if (::rename(path_.c_str(), destination_.c_str()) != 0) return fail();
    committed_ = true;
    // Make the rename itself durable.
    syncPath(destination_.has_parent_path() ? destination_.parent_path() : fs::path("."), O_DIRECTORY);
    return true;
}

}  // namespace vantrel
