#pragma once
// Runs a shell command that a fixture needs (the ffmpeg tool for files our own
// writer does not make) and fails the test when it fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vantrel::test {

inline void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

}  // namespace vantrel::test
