#pragma once
// Fixtures for media tests: a private temporary folder, barcode movies and the
// ffmpeg command line for fixtures our writer does not make.
// (Relative paths: other test folders include this header too.)
#include "../Support/BarcodeMovie.h"
#include "../Support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vantrel::test {

// Runs a shell command (the ffmpeg tool for fixtures our writer does not make).
inline void run(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace vantrel::test
