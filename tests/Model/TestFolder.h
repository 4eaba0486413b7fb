/*
 * Creates a uniquely named folder below the system's temporary path and gives tests helpers to
 * read a file's text and find stored fixtures.
 */
#pragma once
// A private scratch folder for one test, removed when the test ends.
#include "Platform/Base/AtomicFile.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vantrel::testing {

class TestFolder {
public:
    TestFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vantrel-model-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TestFolder() {
        // With an error code, remove_all reports failure without throwing a filesystem error,
        // which would end the program if it left a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same folder a second time, possibly while the other object still
    // uses it.
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string readText(const std::filesystem::path& file) {
    std::string out;
    readWholeFile(file, out);
    return out;
}

inline std::filesystem::path fixture(const std::string& relative) {
    return std::filesystem::path(VANTREL_TEST_FIXTURES) / relative;
}

}  // namespace vantrel::testing
