#pragma once
// Writes a whole file so that readers see either the old contents or the new,
// never a torn mix: the bytes go to a temporary file in the same folder, are
// flushed to disk, and the temporary file is renamed over the destination.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel {

class FileWriteError : public std::runtime_error {
public:
    // "could not write <path>: <what> (<the system's reason>)".
    FileWriteError(const std::filesystem::path& path, int errnoValue, std::string_view what);
    // The cause alone, in a user's words (fileWriteCause).
    FileWriteError(const std::filesystem::path& path, int errnoValue);
    int errnoValue() const noexcept { return errno_; }

private:
    int errno_;
};

// Why a file could not be written, in words a user can act on: "project.json
// is a folder", "the disk is full", "the folder of project.json is gone", else
// the system's reason with the file's name ("permission denied (project.json)").
std::string fileWriteCause(const std::filesystem::path& path, int errnoValue);

// Throws FileWriteError on any failure, its message the cause in a user's
// words and its code the errno; the destination is then untouched and no
// temporary file is left behind.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The same, reporting failure as false (and the reason in `error` when given).
bool tryWriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// Reads a whole file into `out`; false when it cannot be opened or read.
bool readWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace vantrel
