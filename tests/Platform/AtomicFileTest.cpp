#include "Platform/Base/AtomicFile.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel;
using vantrel::test::TempDir;
namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesContentsAndLeavesNoTemporaries) {
    TempDir tmp;
    const fs::path& dir = tmp.path();
    fs::path file = dir / "project.json";
    writeFileAtomically(file, "first");
    writeFileAtomically(file, "second, longer");
    std::string text;
    ASSERT_TRUE(readWholeFile(file, text));
    EXPECT_EQ(text, "second, longer");
    EXPECT_EQ(tmp.entryCount(), 1u);
}

TEST(AtomicFile, FailureKeepsTheOldFile) {
    if (::geteuid() == 0) {
        // Root ignores folder permissions; a missing folder fails for everyone.
        TempDir tmp;
        const fs::path& dir = tmp.path();
        EXPECT_THROW(writeFileAtomically(dir / "no-such-folder" / "x.json", "data"), FileWriteError);
        std::string error;
        EXPECT_FALSE(tryWriteFileAtomically(dir / "no-such-folder" / "x.json", "data", &error));
        EXPECT_NE(error.find("x.json"), std::string::npos);
        return;
    }
    TempDir tmp;
    const fs::path& dir = tmp.path();
    fs::path file = dir / "project.json";
    writeFileAtomically(file, "old");
    ::chmod(dir.c_str(), 0500);
    EXPECT_THROW(writeFileAtomically(file, "new"), FileWriteError);
    ::chmod(dir.c_str(), 0700);
    std::string text;
    ASSERT_TRUE(readWholeFile(file, text));
    EXPECT_EQ(text, "old");
    EXPECT_EQ(tmp.entryCount(), 1u);
}

TEST(AtomicFile, KeepsThePermissionsOfTheFileItReplaces) {
    TempDir tmp;
    const fs::path& dir = tmp.path();
    fs::path file = dir / "notes.txt";
    writeFileAtomically(file, "a");
    ::chmod(file.c_str(), 0640);
    writeFileAtomically(file, "b");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
