/*
 * Exercises whole-file replacement against real temporary folders. The tests write through
 * writeFileAtomically, then look at what is left on disk: the text, the number of entries, the
 * permission bits. Failures are provoked for real where a test can cause them, and the throwing
 * and the bool-returning writer must both report them. Other causes are covered by building
 * FileWriteError straight from an errno value.
 */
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
    // One entry means project.json alone is left; a working file forgotten by either write would
    // make it 2.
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
    // Mode 0500 forbids adding, renaming or removing entries but does not limit writing to the
    // existing file, so an overwrite in place would not throw here.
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
    // The mask drops the file type bits. A new file put in the old one's place has a mode of its
    // own, so 0640 must be carried over.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, AFailureNamesItsCauseInAUsersWords) {
    // Written for real where the cause can be made here.
    TempDir tmp;
    const fs::path project = tmp.path() / "project.json";
    // The child makes project.json a folder with something in it, so the check after the loop can
    // tell that the failed writes removed nothing.
    fs::create_directories(project / "kept");
    struct Real {
        const char* what;
        fs::path path;
        int errnoValue;
        std::string message;
    };
    for (const Real& row : {Real{"a folder where the file goes", project, EISDIR, "project.json is a folder"},
                            Real{"its folder removed", tmp.path() / "gone" / "project.json", ENOENT,
                                 "the folder of project.json is gone"}}) {
        SCOPED_TRACE(row.what);
        try {
            writeFileAtomically(row.path, "{}");
            ADD_FAILURE() << "written";
        } catch (const FileWriteError& e) {
            EXPECT_EQ(e.errnoValue(), row.errnoValue);
            EXPECT_EQ(std::string(e.what()), row.message);
        }
        std::string error;
        EXPECT_FALSE(tryWriteFileAtomically(row.path, "{}", &error));
        EXPECT_EQ(error, row.message);
    }
    EXPECT_TRUE(fs::is_directory(project / "kept"));

    // A full disk and the rest, from the errno the system gives.
    const struct {
        int errnoValue;
        const char* message;
    } table[] = {
        {ENOSPC, "the disk is full"},
        {EISDIR, "project.json is a folder"},
        {EACCES, "permission denied (project.json)"},
        {EROFS, "read-only file system (project.json)"},
        {EIO, "input/output error (project.json)"},
        {EDQUOT, "disk quota exceeded (project.json)"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.errnoValue);
        // Only the last part of the path may appear in the message, and the full disk's message
        // names no file at all.
        const FileWriteError e(project, row.errnoValue);
        EXPECT_EQ(e.errnoValue(), row.errnoValue);
        EXPECT_EQ(std::string(e.what()), row.message);
        EXPECT_EQ(std::string(e.what()).find("flush"), std::string::npos);
    }
}
