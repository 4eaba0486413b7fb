#pragma once
// Fixtures of the model tests: a private scratch folder, a file's text and
// the stored documents under tests/fixtures.
#include "Platform/Base/AtomicFile.h"
#include "Support/TempDir.h"

#include <filesystem>
#include <string>

namespace vantrel::testing {

using test::TempDir;

inline std::string readText(const std::filesystem::path& file) {
    std::string out;
    readWholeFile(file, out);
    return out;
}

inline std::filesystem::path fixture(const std::string& relative) {
    return std::filesystem::path(VANTREL_TEST_FIXTURES) / relative;
}

}  // namespace vantrel::testing
