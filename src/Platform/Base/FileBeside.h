#pragma once
// A file written beside its destination, in the same folder, that takes the
// destination's name only once it is complete: readers of the destination see
// the old file or the new one, never a torn mix, and a writer that fails or is
// dropped leaves nothing behind. Every writer of whole files goes through it.
#include <filesystem>
#include <optional>
#include <string>

namespace vantrel {

class FileBeside {
public:
    // Makes an empty hidden file named `prefix` (".<destination's name>."
    // when empty) and a random tail in the destination's folder, with the
    // permissions of a plain new file, or of the file it is to replace.
    // Nothing (errno set) when it cannot be made.
    static std::optional<FileBeside> create(const std::filesystem::path& destination, const std::string& prefix = {});

    FileBeside(FileBeside&& other) noexcept;
    FileBeside& operator=(FileBeside&& other) noexcept;
    FileBeside(const FileBeside&) = delete;
    ~FileBeside();  // removes the file unless it was committed

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& destination() const { return destination_; }
    // The open descriptor of the file; -1 once released or closed.
    int fd() const { return fd_; }
    // Hands the descriptor over to the caller, who closes it.
    int releaseFd();
    // Closes the descriptor, for writers that open the file by its name.
    void closeFd();

    // Flushes the file to disk, renames it over the destination and makes the
    // rename durable. False (errno set) on failure; the file is then removed.
    bool commit();

private:
    FileBeside(std::filesystem::path path, std::filesystem::path destination, int fd)
        : path_(std::move(path)), destination_(std::move(destination)), fd_(fd) {}
    void discard();
    std::filesystem::path path_, destination_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace vantrel
