// The run's scratch library lives in a folder of this user's own; anything
// another user could have planted there stops the run before it touches it.
#include "SnapshotTestSupport.h"

#include "Snapshot/ScratchLibrary.h"

#include <QtCore/QProcess>

#include <sys/stat.h>

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

// An accepted folder gives an empty string, so a search for a refusal's wording in it fails, as
// the refusal rows need.
std::string refusalOf(const std::variant<fs::path, ScratchLibrary::Refusal>& r) {
    const auto* refusal = std::get_if<ScratchLibrary::Refusal>(&r);
    return refusal ? refusal->why : std::string();
}

// Where the parent is expected for this user. Tests use it to plant something there before the
// library is prepared, so it has to name the same path that prepareIn works out for itself.
fs::path parentIn(const TempDir& tmp) { return ScratchLibrary::parentFolder(tmp.path(), ::getuid()); }

}  // namespace

TEST(ScratchLibrary, MakesAPrivateParentAndAnEmptyLibrary) {
    TempDir tmp;
    TempDir outside;
    std::ofstream(outside / "keep.txt") << "mine";

    const auto first = ScratchLibrary::prepareIn(tmp.path());
    ASSERT_TRUE(std::holds_alternative<fs::path>(first)) << refusalOf(first);
    const fs::path library = std::get<fs::path>(first);
    EXPECT_EQ(library, parentIn(tmp) / "vantrel-snapshot-library");
    struct stat st {};
    ASSERT_EQ(::stat(parentIn(tmp).c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries; what remains must be full
    // access for the owner and none for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // What an earlier run left, a link out of the library included, goes;
    // what the link points at stays.
    fs::create_directories(library / "20261012-094100");
    std::ofstream(library / "20261012-094100" / "screen.mov") << "old";
    fs::create_directory_symlink(outside.path(), library / "elsewhere");
    // The second call meets the parent made by the first and has to accept it, then empty the
    // library inside. The link must be removed as a link: following it would delete keep.txt.
    const auto second = ScratchLibrary::prepareIn(tmp.path());
    ASSERT_TRUE(std::holds_alternative<fs::path>(second)) << refusalOf(second);
    EXPECT_TRUE(fs::is_empty(library));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST(ScratchLibrary, RefusesAParentItCannotTrust) {
    struct Row {
        const char* what;
        std::function<void(const TempDir& tmp, const TempDir& outside)> plant;
        const char* says;
    };
    const Row rows[] = {
        {"a link to somebody's folder",
         [](const TempDir& tmp, const TempDir& outside) {
             fs::create_directory_symlink(outside.path(), parentIn(tmp));
         },
         "is a link"},
        {"a folder of another user",
         [](const TempDir& tmp, const TempDir&) {
             // Owner-only permissions are set as well, so that the owner is the one thing wrong
             // with this folder. Giving it to another user needs root.
             fs::create_directory(parentIn(tmp));
             ::chmod(parentIn(tmp).c_str(), 0700);
             ASSERT_EQ(::chown(parentIn(tmp).c_str(), 65534, 65534), 0) << "the tests run as root";
         },
         "belongs to another user"},
        {"a folder others may write in",
         [](const TempDir& tmp, const TempDir&) {
             // The mode is set separately because the umask trims the one used at creation: with
             // 022 the folder would get 0755 and others could not write.
             fs::create_directory(parentIn(tmp));
             ::chmod(parentIn(tmp).c_str(), 0777);
         },
         "is open to other users"},
        {"a plain file", [](const TempDir& tmp, const TempDir&) { std::ofstream(parentIn(tmp)) << "x"; },
         "is not a folder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir tmp, outside;
        std::ofstream(outside / "keep.txt") << "mine";
        // Seen through the planted link, this folder sits exactly where the library would be.
        // Together with keep.txt it shows whether anything was added or deleted behind the link.
        fs::create_directory(outside / "vantrel-snapshot-library");
        row.plant(tmp, outside);
        // The planting has to come first, as prepareIn judges what it finds at the parent path.
        const std::string why = refusalOf(ScratchLibrary::prepareIn(tmp.path()));
        EXPECT_NE(why.find(row.says), std::string::npos) << why;
        EXPECT_TRUE(fs::exists(outside / "keep.txt"));
        EXPECT_TRUE(fs::is_empty(outside / "vantrel-snapshot-library"));
        // symlink_status does not follow links, so the link row and the plain file row are left
        // out here. The two real folders must stay empty: a refusal makes no library in them.
        if (fs::is_directory(fs::symlink_status(parentIn(tmp)))) {
            EXPECT_TRUE(fs::is_empty(parentIn(tmp)));
        }
    }
}

TEST(ScratchLibrary, TheProgramStopsBeforeAnyStep) {
    TempDir tmp, outside, out;
    fs::create_directory_symlink(outside.path(), parentIn(tmp));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Leads the program to the planted link: it runs as the same user, so it arrives at the same
    // parent path as parentIn.
    env.insert("TMPDIR", QString::fromStdString(tmp.path().string()));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VANTREL_BIN_DIR "/vantrel"), {"--snapshots", QString::fromStdString(out.file("shots"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString log = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(log.startsWith("[snapshots] FAIL scratch library: ")) << log.toStdString();
    // A single line means that no step got as far as logging anything after the refusal.
    EXPECT_EQ(log.count('\n'), 1) << log.toStdString();
    EXPECT_TRUE(fs::is_empty(outside.path()));
    // The output folder is named on the command line but does not exist yet, so its absence shows
    // that the run ended before creating it.
    EXPECT_FALSE(fs::exists(out / "shots"));
}
