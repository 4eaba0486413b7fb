// The run's shared parts: pictures of widgets and images, the waits, the log
// and the failure count.
#include "SnapshotTestSupport.h"

#include "Snapshot/SnapshotCapture.h"
#include "Snapshot/SnapshotHarness.h"
#include "Snapshot/SnapshotSteps.h"
#include "Snapshot/SnapshotText.h"

#include <QtCore/QPointer>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

using namespace vantrel;
using namespace vantrel::test;
namespace H = vantrel::SnapshotHarness;

namespace {

// A widget that remembers the size it was last drawn at.
class Probe : public QWidget {
public:
    // Borrowed from the test, which can still read the size after the widget itself has been
    // handed over to capture.
    QSize* drawnAt;
    explicit Probe(QSize* at) : drawnAt(at) {}
    void paintEvent(QPaintEvent*) override {
        *drawnAt = size();
        QPainter(this).fillRect(rect(), Qt::red);
    }
};

}  // namespace

TEST(SnapshotCapture, DrawsAtTwicePointSizeAndReplacesTheFile) {
    TempDir dir;
    // capture and writePNG are given only a name, so the folder has to be set before either is
    // called. Both rows write scene.png into the same folder, so the second passes only if the
    // first picture is replaced.
    H::setOutDir(dir.path());
    const struct {
        QSize points;
        QSize pixels;
    } rows[] = {{{760, 70}, {1520, 140}}, {{640, 600}, {1280, 1200}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.points.width());
        QSize drawn;
        LogCapture log;
        H::capture(std::make_unique<Probe>(&drawn), row.points, "scene");
        EXPECT_EQ(log.finish(), "[snapshots] wrote scene.png\n");
        // The widget is laid out in points and only the picture is doubled: at 760x70 points it
        // still sees 760x70, while the file has 1520x140 pixels.
        EXPECT_EQ(drawn, row.points);
        const QImage png(QString::fromStdString(dir.file("scene.png")));
        EXPECT_EQ(png.size(), row.pixels);
        EXPECT_EQ(png.pixelColor(row.pixels.width() / 2, row.pixels.height() / 2), QColor(Qt::red));
    }
}

TEST(SnapshotCapture, FailuresAreCountedOnceWithTheirName) {
    TempDir dir;
    // This folder is not created, so both writes below fail, each with its own wording and each
    // adding one to the count.
    H::setOutDir(dir / "missing");
    const int64_t before = H::failures();
    LogCapture log;
    H::capture(std::make_unique<QLabel>("x"), QSize(40, 20), "home");
    H::writePNG(QImage(8, 8, QImage::Format_RGB32), "frame");
    const std::string text = log.finish();
    EXPECT_EQ(H::failures(), before + 2);
    EXPECT_NE(text.find("[snapshots] FAIL write home: "), std::string::npos) << text;
    EXPECT_NE(text.find("[snapshots] FAIL dest frame\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("wrote"), std::string::npos);

    H::setOutDir(dir.path());
    LogCapture ok;
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::blue);
    H::writePNG(image, "frame");
    // A finished image is written pixel for pixel, without the doubling that widgets get.
    EXPECT_EQ(ok.finish(), "[snapshots] wrote frame.png (1920x1080)\n");
    EXPECT_EQ(QImageReader(QString::fromStdString(dir.file("frame.png"))).size(), QSize(1920, 1080));
}

TEST(SnapshotWait, RunsQueuedWorkAndDeferredDeletes) {
    QPointer<QObject> doomed = new QObject;
    doomed->deleteLater();
    bool ran = false;
    // A queued call does not run on the spot, even on the same thread; it needs the event loop,
    // which waitUntil has to keep turning.
    QMetaObject::invokeMethod(
        qApp, [&] { ran = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(H::waitUntil([&] { return ran; }, 5));
    // waitUntil may return as soon as ran is true, so the loop gets more time here to carry out
    // the deferred delete. The QPointer turns null once the object is gone.
    H::hold(0.1);
    EXPECT_TRUE(doomed.isNull());
    // A condition that never holds ends at the deadline with its answer.
    EXPECT_FALSE(H::waitUntil([] { return false; }, 0.12));
}

TEST(SnapshotLog, OneLinePerMessageAndFailuresCount) {
    const int64_t before = H::failures();
    LogCapture log;
    H::log("plain");
    // Each string counts as one failure, so two strings add 2; the plain message before them adds
    // nothing.
    H::failAll({"a", "b"});
    EXPECT_EQ(log.finish(), "[snapshots] plain\n[snapshots] FAIL a\n[snapshots] FAIL b\n");
    EXPECT_EQ(H::failures(), before + 2);
    EXPECT_GT(H::residentMB(), 1.0);
}

TEST(SnapshotText, FormatsInTheCLocaleWhateverTheUsersLocale) {
    // setlocale returns null where this locale is not installed, and the check then runs under the
    // locale already in force. With German number rules a plain printf would give 1,50 instead of
    // 1.50.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(SnapshotText::format("%.2f|%.1e", 1.5, 0.00012), "1.50|1.2e-04");
    if (previous) std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(SnapshotText::list(std::vector<double>{1.92, 3}), "[1.92, 3.0]");
    EXPECT_EQ(SnapshotText::quotedList({"idle", "failed(x)"}), "[\"idle\", \"failed(x)\"]");
}

TEST(FirstPixelRed, AveragesTheWholeImage) {
    QImage uniform(4, 4, QImage::Format_RGB32);
    uniform.fill(QColor(77, 10, 200));
    EXPECT_EQ(H::firstPixelRed(uniform), 77);
    // Left half black, right half white: the whole scaled into one pixel,
    // not the top-left pixel.
    QImage halves(4, 4, QImage::Format_RGB32);
    halves.fill(Qt::white);
    // The temporary painter ends with this statement, so the image is complete before it is read.
    QPainter(&halves).fillRect(0, 0, 2, 4, Qt::black);
    // Eight pixels of 0 and eight of 255 average 127.5; the tolerance of 2 leaves room for
    // rounding in the scaling.
    EXPECT_NEAR(H::firstPixelRed(halves), 128, 2);
    // A null image has no colour, and -1 lies outside 0 to 255, so it cannot be taken for a real
    // red value.
    EXPECT_EQ(H::firstPixelRed(QImage()), -1);
}
