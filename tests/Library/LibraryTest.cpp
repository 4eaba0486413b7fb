#include "Library/Library.h"
#include "Library/SessionThumbnails.h"

#include "Support/BarcodeMovie.h"
#include "Support/TempDir.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <cstdlib>
#include <fstream>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// The recordings root is fixed for the life of a process, and the Trash is
// found through HOME and XDG_DATA_HOME: all three point into one private
// folder, so nothing reaches the user's own library or Trash.
class LibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        base_ = dir_.path();
        // No data folder yet, as for a new user: the Trash has to be made.
        fs::create_directories(base_ / "home");
        ::setenv("HOME", (base_ / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (base_ / "home" / ".local" / "share").c_str(), 1);
        ::setenv("VANTREL_LIBRARY_DIR", (base_ / "Recordings").c_str(), 1);
        static int argc = 1;
        static char name[] = "library_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QCoreApplication(argc, argv);
    }
    void TearDown() override {
        QThreadPool::globalInstance()->waitForDone();
        delete app_;
    }
    static fs::path base_;

private:
    TempDir dir_;
    QCoreApplication* app_ = nullptr;
};
fs::path LibraryEnvironment::base_;

[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

// A recording folder with a barcode screen video and its metadata document.
Session makeRecording(const std::string& name, double duration, int frames, int width = kBarcodeWidth,
                      int height = kBarcodeHeight) {
    const fs::path folder = Session::root() / name;
    fs::create_directories(folder);
    MovieWriterOptions options;
    options.width = width;
    options.height = height;
    writeBarcodeMovie((folder / "screen.mp4").string(), frames, options);
    VantrelMeta meta;
    meta.duration = duration;
    meta.width = width;
    meta.height = height;
    EXPECT_TRUE(meta.save(folder));
    return Session{folder, meta, Session::Clock::now()};
}

template <class Pred>
bool waitFor(Pred done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

bool holds(const std::vector<Session>& sessions, const Session& s) {
    return std::find(sessions.begin(), sessions.end(), s) != sessions.end();
}

}  // namespace

TEST(Library, ListsAtFirstUseAndReloadsAfterEveryTrashRequest) {
    Session older = makeRecording("20260101-100000", 1.0, 30);
    QThread::msleep(20);  // distinct creation dates
    Session newer = makeRecording("20260101-110000", 1.0, 30);

    Library& library = Library::shared();
    ASSERT_EQ(library.sessions().size(), 2u);
    EXPECT_EQ(library.sessions()[0], newer);
    EXPECT_EQ(library.sessions()[1], older);

    // A move that works: the recording leaves the list and lands in the Trash.
    int changes = 0;
    QObject::connect(&library, &Library::sessionsChanged, [&] { ++changes; });
    library.moveToTrash(older);
    ASSERT_TRUE(waitFor([&] { return library.sessions().size() == 1; }));
    EXPECT_EQ(library.sessions()[0], newer);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(fs::exists(older.directory));
    EXPECT_TRUE(fs::exists(LibraryEnvironment::base_ / "home/.local/share/Trash/files/20260101-100000/screen.mp4"));

    // A move that fails (the Trash cannot be made): the list is still
    // reloaded, picks up what changed meanwhile and keeps the recording, and
    // the folder is not dumped anywhere else.
    const fs::path blocked = LibraryEnvironment::base_ / "blocked";
    fs::create_directories(blocked);
    std::ofstream(blocked / "Trash") << "not a folder";
    ::setenv("XDG_DATA_HOME", blocked.c_str(), 1);
    Session added = makeRecording("20260101-120000", 1.0, 30);
    library.moveToTrash(newer);
    ASSERT_TRUE(waitFor([&] { return holds(library.sessions(), added); }));
    EXPECT_TRUE(holds(library.sessions(), newer));
    EXPECT_TRUE(fs::exists(newer.directory / "screen.mp4"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "files"));
    ::setenv("XDG_DATA_HOME", (LibraryEnvironment::base_ / "home/.local/share").c_str(), 1);
}

namespace {
struct PictureCase {
    const char* name;
    double duration;
    int frames, width, height;
    int expectedIndex;
    QSize expectedSize;
};
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }
class ThumbnailTest : public ::testing::TestWithParam<PictureCase> {};
}  // namespace

// The frame at 1 s, or the middle frame of a shorter recording, scaled down
// (never up) to fit inside 480 × 270.
TEST_P(ThumbnailTest, ShowsTheRightFrameAtTheRightSize) {
    const PictureCase c = GetParam();
    Session s = makeRecording(std::string("pictures-") + c.name, c.duration, c.frames, c.width, c.height);
    auto picture = SessionThumbnails::imageNow(s);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), c.expectedSize);
    EXPECT_EQ(barcodeIndex(*picture), c.expectedIndex);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThumbnailTest,
                         ::testing::Values(PictureCase{"short", 1.0, 30, 128, 32, 15, QSize(128, 32)},
                                           PictureCase{"two_seconds", 2.0, 60, 128, 32, 30, QSize(128, 32)},
                                           PictureCase{"long_wide", 3.0, 90, 640, 360, 30, QSize(480, 270)},
                                           PictureCase{"tall", 2.5, 75, 200, 400, 30, QSize(135, 270)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SessionThumbnails, MissingVideoGivesNothingAndIsTriedAgain) {
    Session s = makeRecording("missing-video", 1.0, 30);
    fs::rename(s.directory / "screen.mp4", s.directory / "away.mp4");
    EXPECT_FALSE(SessionThumbnails::imageNow(s));
    EXPECT_FALSE(SessionThumbnails::cached(s));
    fs::rename(s.directory / "away.mp4", s.directory / "screen.mp4");
    EXPECT_TRUE(SessionThumbnails::imageNow(s));
}

TEST(SessionThumbnails, StoredPictureIsReusedWithoutTheVideo) {
    Session s = makeRecording("stored", 1.0, 30);
    auto first = SessionThumbnails::imageNow(s);
    ASSERT_TRUE(first);
    fs::remove(s.directory / "screen.mp4");  // a second request cannot open it
    auto again = SessionThumbnails::imageNow(s);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->cacheKey(), first->cacheKey());
    ASSERT_TRUE(SessionThumbnails::cached(s));
    EXPECT_EQ(SessionThumbnails::cached(s)->cacheKey(), first->cacheKey());
}

TEST(SessionThumbnails, AsynchronousPictureArrivesOnTheMainThreadWhileItsReceiverLives) {
    Session s = makeRecording("async", 1.0, 30);
    QObject receiver;
    std::optional<QImage> got;
    bool called = false, onMainThread = false;
    SessionThumbnails::image(s, &receiver, [&](std::optional<QImage> picture) {
        got = std::move(picture);
        called = true;
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    ASSERT_TRUE(waitFor([&] { return called; }));
    EXPECT_TRUE(onMainThread);
    ASSERT_TRUE(got);
    EXPECT_EQ(barcodeIndex(*got), 15);

    bool lateCall = false;
    {
        QObject gone;
        SessionThumbnails::image(s, &gone, [&](std::optional<QImage>) { lateCall = true; });
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(lateCall);
}
