#pragma once
// What the fuzz targets share. Each target is one function,
// LLVMFuzzerTestOneInput, called with one input: by libFuzzer in the fuzzing
// build, and by the replay driver for every stored input in the ordinary one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace vantrel::fuzz {

// A folder of this process's own for readers that take a file or a folder:
// in memory (/dev/shm) where there is one, removed when the process ends.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string pattern = (base / "vantrel-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        static const pid_t owner = ::getpid();
        static const std::filesystem::path made = pattern;
        std::atexit([] {
            std::error_code ignored;
            if (::getpid() == owner) std::filesystem::remove_all(made, ignored);
        });
        return made;
    }();
    return folder;
}

// Writes the input to `name` in the scratch folder and returns its path.
inline std::filesystem::path writeInput(const uint8_t* data, size_t size, const char* name) {
    std::filesystem::path file = scratchFolder() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

inline std::string_view text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// A broken promise of the code under test: reported, then the process stops
// so that the fuzzer keeps the input.
[[noreturn]] inline void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: %s\n", file, line, what);
    std::abort();
}

}  // namespace vantrel::fuzz

#define FUZZ_CHECK(condition) \
    ((condition) ? (void)0 : ::vantrel::fuzz::fail("check failed: " #condition, __FILE__, __LINE__))
