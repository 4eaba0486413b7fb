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
    FileWriteError(const std::filesystem::path& path, int errnoValue, std::string_view what);
    int errnoValue() const noexcept { return errno_; }

private:
    int errno_;
};

// Throws FileWriteError on any failure; the destination is then untouched and
// no temporary file is left behind.
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The same, reporting failure as false (and the reason in `error` when given).
bool tryWriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// Reads a whole file into `out`; false when it cannot be opened or read.
bool readWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace vantrel
