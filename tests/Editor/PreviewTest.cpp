// The live preview over the real player and a barcode recording the test
// writes: rendering only when something changed, the canvas centred with
// transparent bands, the uncropped frame while cropping, still frames and
// their cache; and the editor window: one per recording folder, the home
// window's return, the close guard during an export, the export panel's
// file kind, the layout choice, and pictures of the window in each theme.
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Editor/Store/EditorLayout.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Window/EditorWindowController.h"
#include "Editor/Playback/MoviePlayer.h"
#include "Editor/Preview/PreviewView.h"
#include "EditorEngine/FrameRenderer.h"
#include "Export/Exporter.h"

#include <QtCore/QDir>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace vantrel::test {
namespace {

struct PreviewFixture : ::testing::Test {
    TempDir dir;
    VirtualScheduler clock;
    SettingsStore prefs{QString::fromStdString(dir.file("prefs.ini"))};
    std::unique_ptr<Recording> recording;
    std::unique_ptr<EditorStore> store;

    void open(int frames = 60) {
        recording = std::make_unique<Recording>(dir / "20240101-120000", frames);
        ASSERT_FALSE(HasFatalFailure());
        store = std::make_unique<EditorStore>(recording->session(), playerServices(clock, prefs));
        ASSERT_TRUE(waitFor([&] { return store->pathsReady(); }));
        auto* movie = dynamic_cast<MoviePlayer*>(&store->player());
        ASSERT_NE(movie, nullptr);
        ASSERT_TRUE(movie->waitUntilReady(0));
    }

    // Display frames until the preview has drawn one and nothing is pending.
    static void drawn(PreviewView& view) {
        ASSERT_TRUE(waitFor([&] {
            view.displayFrame();
            view.waitUntilIdle();
            return view.shownFrame().has_value();
        }));
    }
    // Several display frames with nothing changing in between.
    static void idleFrames(PreviewView& view, int count = 5) {
        for (int i = 0; i < count; ++i) {
            view.displayFrame();
            view.waitUntilIdle();
        }
    }

    // Renders the view into a transparent picture, as it paints itself.
    static QImage picture(PreviewView& view) {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

TEST_F(PreviewFixture, PausedRendersOnceAndExactlyOnceMoreAfterAnEdit) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    PreviewView view(*store);
    view.resize(480, 270);
    drawn(view);
    ASSERT_FALSE(HasFatalFailure());
    idleFrames(view);
    const uint64_t first = view.renders();
    EXPECT_EQ(first, 1u);

    store->edit([](EditorSettings& s) { s.padding += 10; });
    idleFrames(view);
    EXPECT_EQ(view.renders(), first + 1);

    // An edit that leaves the settings as they were is no change at all.
    store->edit([](EditorSettings&) {});
    idleFrames(view);
    EXPECT_EQ(view.renders(), first + 1);

    // A seek shows another frame; a resize draws at the new size.
    store->seek(1.0);
    ASSERT_TRUE(dynamic_cast<MoviePlayer&>(store->player()).waitUntilReady(1.0));
    idleFrames(view);
    EXPECT_EQ(view.renders(), first + 2);
    view.resize(400, 300);
    idleFrames(view);
    EXPECT_EQ(view.renders(), first + 3);
    ASSERT_TRUE(view.shownFrame());
    EXPECT_EQ(view.shownFrame()->pixels, QSize(400, 300));
}

TEST_F(PreviewFixture, TheCanvasIsCentredWithEqualTransparentBands) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    store->edit([](EditorSettings& s) { s.aspectRatio = AspectRatio::wide; });
    struct Case {
        QSize size;
        bool bandsAboveAndBelow;
    };
    for (const Case& c : {Case{{400, 400}, true}, Case{{900, 300}, false}}) {
        SCOPED_TRACE(c.size.width());
        PreviewView view(*store);
        view.resize(c.size);
        drawn(view);
        ASSERT_FALSE(HasFatalFailure());
        const auto& frame = *view.shownFrame();
        const QImage shot = picture(view);
        const int w = c.size.width(), h = c.size.height();
        if (c.bandsAboveAndBelow) {
            EXPECT_EQ(frame.image.width(), w);  // as wide as the view
            const int top = frame.offset.y(), bottom = h - top - frame.image.height();
            EXPECT_GT(top, 50);
            EXPECT_LE(std::abs(top - bottom), 1);
            EXPECT_EQ(qAlpha(shot.pixel(w / 2, top / 2)), 0);
            EXPECT_EQ(qAlpha(shot.pixel(w / 2, h - bottom / 2 - 1)), 0);
        } else {
            EXPECT_EQ(frame.image.height(), h);  // as tall as the view
            const int left = frame.offset.x(), right = w - left - frame.image.width();
            EXPECT_GT(left, 50);
            EXPECT_LE(std::abs(left - right), 1);
            EXPECT_EQ(qAlpha(shot.pixel(left / 2, h / 2)), 0);
            EXPECT_EQ(qAlpha(shot.pixel(w - right / 2 - 1, h / 2)), 0);
        }
        EXPECT_EQ(qAlpha(shot.pixel(w / 2, h / 2)), 255);
    }
}

TEST_F(PreviewFixture, TheCropToolShowsTheWholeUncroppedFrameWithoutZoom) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    store->edit([](EditorSettings& s) {
        s.crop = CropRect{0.25, 0.25, 0.5, 0.5};
        s.zoomMarkers = {ZoomMarker{"z", 0.0, 2.0, 2.0, 0.5, 0.5}};
    });
    ASSERT_TRUE(waitFor([&] { return store->pathsReady(); }));
    EXPECT_EQ(&store->previewRenderer(), &store->renderer());
    EXPECT_EQ(store->renderer().visibleSource(0.5), QRectF(0.25, 0.25, 0.5, 0.5));

    PreviewView view(*store);
    view.resize(480, 270);
    drawn(view);
    ASSERT_FALSE(HasFatalFailure());
    idleFrames(view);
    const uint64_t before = view.renders();

    store->setCropping(true);
    FrameRenderer& crop = store->previewRenderer();
    EXPECT_NE(&crop, &store->renderer());
    EXPECT_EQ(crop.visibleSource(0.5), QRectF(0, 0, 1, 1));
    EXPECT_TRUE(crop.settings().zoomMarkers.empty());
    EXPECT_FALSE(crop.settings().cursorFollow);
    EXPECT_EQ(crop.smoothedPath(), store->renderer().smoothedPath());
    EXPECT_EQ(&store->previewRenderer(), &crop);  // made once per revision
    idleFrames(view);
    EXPECT_EQ(view.renders(), before + 1);

    store->setCropping(false);
    EXPECT_EQ(&store->previewRenderer(), &store->renderer());
    idleFrames(view);
    EXPECT_EQ(view.renders(), before + 2);
}

TEST_F(PreviewFixture, StillFramesAreCachedUnderSizeTimeRevisionAndFlags) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(store->stillFrame(QSizeF(4, 200)).isNull());
    EXPECT_TRUE(store->stillFrame(QSizeF(200, 4)).isNull());

    const QImage first = store->stillFrame(QSizeF(320, 180));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.devicePixelRatio(), 2);
    EXPECT_LE(first.width(), 640);
    EXPECT_LE(first.height(), 360);
    EXPECT_EQ(store->stillFrame(QSizeF(320, 180)).cacheKey(), first.cacheKey());

    store->seek(1.0);
    const QImage later = store->stillFrame(QSizeF(320, 180));
    EXPECT_NE(later.cacheKey(), first.cacheKey());
    store->edit([](EditorSettings& s) { s.padding += 10; });
    EXPECT_NE(store->stillFrame(QSizeF(320, 180)).cacheKey(), later.cacheKey());

    // A snapshot view shows the still frame, without a display loop.
    PreviewView snapshot(*store, true);
    snapshot.resize(320, 180);
    snapshot.show();
    EXPECT_FALSE(snapshot.isRunning());
    const QImage shot = picture(snapshot);
    EXPECT_EQ(qAlpha(shot.pixel(160, 90)), 255);
    EXPECT_EQ(snapshot.renders(), 0u);
}

TEST_F(PreviewFixture, TheDisplayLoopRunsOnlyWhileTheWindowIsSeen) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    QWidget window;
    window.resize(640, 400);
    auto* view = new PreviewView(*store, false, &window);
    view->setGeometry(0, 0, 640, 360);
    EXPECT_FALSE(view->isRunning());
    window.show();
    ASSERT_TRUE(waitFor([&] { return view->isRunning(); }));
    ASSERT_TRUE(waitFor([&] { return view->renders() >= 1; }));
    window.showMinimized();
    ASSERT_TRUE(waitFor([&] { return !view->isRunning(); }));
    window.showNormal();
    ASSERT_TRUE(waitFor([&] { return view->isRunning(); }));
    window.hide();
    ASSERT_TRUE(waitFor([&] { return !view->isRunning(); }));
}

// ---- the editor window --------------------------------------------------------------

struct WindowFixture : PreviewFixture {
    int homeShown = 0, homeOrderedOut = 0;
    RecorderStore::Phase phase = RecorderStore::Phase::idle();

    void SetUp() override {
        auto& h = EditorWindowController::hooks();
        h = {};
        h.showHome = [this] { ++homeShown; };
        h.orderOutHome = [this] { ++homeOrderedOut; };
        h.recorderPhase = [this] { return phase; };
        h.services = [this] { return playerServices(clock, prefs); };
        h.settings = &prefs;
    }
    void TearDown() override {
        for (auto* c : std::vector(EditorWindowController::openEditors())) {
            if (auto* e = c->store().exporter().get()) e->cancelled = true;
            delete c;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThreadPool::globalInstance()->waitForDone();
        EditorWindowController::hooks() = {};
    }

    Session record(const std::string& name, int frames = 30) {
        Recording r(dir / name, frames);
        return r.session();
    }
    // Closes like the close button and lets the window go.
    static void closeWindow(EditorWindowController* c) {
        c->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

TEST_F(WindowFixture, TheSameFolderOpenedTwiceMakesOneWindow) {
    const Session a = record("a");
    ASSERT_FALSE(HasFatalFailure());
    auto* first = EditorWindowController::show(a);
    EditorStore* store = &first->store();
    EXPECT_EQ(homeOrderedOut, 1);
    EXPECT_EQ(EditorWindowController::show(Session{a.directory, a.meta, {}}), first);
    EXPECT_EQ(&first->store(), store);
    EXPECT_EQ(EditorWindowController::openEditors().size(), 1u);
    EXPECT_EQ(homeOrderedOut, 1);  // the home window is left alone
    EXPECT_TRUE(first->isVisible());
}

TEST_F(WindowFixture, TheHomeWindowReturnsAfterTheLastEditorOnlyWithNoTakeRunning) {
    const Session a = record("a"), b = record("b");
    ASSERT_FALSE(HasFatalFailure());
    auto* ea = EditorWindowController::show(a);
    auto* eb = EditorWindowController::show(b);
    EXPECT_EQ(EditorWindowController::openEditors().size(), 2u);
    closeWindow(ea);
    EXPECT_EQ(homeShown, 0);
    EXPECT_EQ(EditorWindowController::openEditors().size(), 1u);

    using Phase = RecorderStore::Phase;
    for (const Phase& running :
         {Phase::countingDown(3), Phase::waitingForStart(), Phase::recording(), Phase::finishing()}) {
        phase = running;
        closeWindow(eb);
        EXPECT_EQ(homeShown, 0);
        EXPECT_TRUE(EditorWindowController::openEditors().empty());
        eb = EditorWindowController::show(b);
    }
    phase = Phase::failed(RecorderStore::RecordFailure::tooShort());
    closeWindow(eb);
    EXPECT_EQ(homeShown, 1);
    eb = EditorWindowController::show(b);
    phase = Phase::idle();
    eb->close();
    EXPECT_EQ(homeShown, 1);  // on the next turn of the event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(homeShown, 2);
    // The edit was written when the window closed.
    EXPECT_TRUE(fs::exists(b.directory / "project.json"));
}

// The button of `box` that reads `text`, if any.
QAbstractButton* buttonNamed(QMessageBox* box, const char* text) {
    for (auto* b : box->buttons())
        if (b->text() == text) return b;
    return nullptr;
}

TEST_F(WindowFixture, ClosingDuringAnExportAsksFirst) {
    const Session a = record("a", 90);
    ASSERT_FALSE(HasFatalFailure());
    auto* c = EditorWindowController::show(a);
    const fs::path out = dir / "out.mp4";
    c->store().exportTo(out);
    ASSERT_TRUE(c->store().exporting());
    const std::shared_ptr<Exporter> exporter = c->store().exporter();

    // The export's end reaches the window through the event loop, so the
    // export is still running for the window until events are processed.
    c->close();
    QMessageBox* box = c->closeQuestion();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), "An export is still running");
    EXPECT_EQ(box->informativeText(), "Closing the editor cancels it.");
    ASSERT_EQ(box->buttons().size(), 2);
    auto button = [&](const char* text) { return buttonNamed(box, text); };
    ASSERT_NE(button("Keep Exporting"), nullptr);
    EXPECT_EQ(box->defaultButton(), button("Keep Exporting"));
    button("Keep Exporting")->click();
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(exporter->cancelled);
    EXPECT_EQ(EditorWindowController::openEditors().size(), 1u);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    c->close();
    box = c->closeQuestion();
    ASSERT_NE(box, nullptr);
    QAbstractButton* cancel = buttonNamed(box, "Cancel Export & Close");
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_TRUE(exporter->cancelled);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(EditorWindowController::openEditors().empty());
}

// Cancel Export & Close asks about an edit that cannot be written before the
// export goes: a Cancel there leaves the export running and the window as it
// was, so its next close asks about the export again.
TEST_F(WindowFixture, ACancelAtTheUnsavedEditQuestionKeepsTheExportAndTheNextCloseAsksAgain) {
    const Session a = record("a", 90);
    ASSERT_FALSE(HasFatalFailure());
    auto* c = EditorWindowController::show(a);
    // The folder stops taking the project: its name is a folder's now.
    const fs::path project = a.directory / "project.json";
    fs::remove(project);
    fs::create_directories(project / "kept");
    c->store().setSpeed(2);
    c->store().exportTo(dir / "out.mp4");
    ASSERT_TRUE(c->store().exporting());
    const std::shared_ptr<Exporter> exporter = c->store().exporter();

    c->close();
    ASSERT_NE(c->closeQuestion(), nullptr);
    buttonNamed(c->closeQuestion(), EditorWindowController::cancelAndClose)->click();
    QCoreApplication::processEvents();
    QMessageBox* unsaved = c->closeQuestion();
    ASSERT_NE(unsaved, nullptr);
    EXPECT_EQ(unsaved->text(), EditorWindowController::notSavedTitle);
    EXPECT_FALSE(exporter->cancelled) << "the export went before the edit's question was answered";
    buttonNamed(unsaved, "Cancel")->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(exporter->cancelled);
    EXPECT_TRUE(c->isVisible());
    ASSERT_EQ(EditorWindowController::openEditors().size(), 1u);

    // The window is not left marked as closing: its next close asks again.
    c->close();
    ASSERT_NE(c->closeQuestion(), nullptr);
    EXPECT_EQ(c->closeQuestion()->text(), "An export is still running");
    EXPECT_EQ(EditorWindowController::openEditors().size(), 1u);

    // Agreeing to both ends the export and closes the window.
    buttonNamed(c->closeQuestion(), EditorWindowController::cancelAndClose)->click();
    QCoreApplication::processEvents();
    ASSERT_NE(c->closeQuestion(), nullptr);
    buttonNamed(c->closeQuestion(), EditorWindowController::closeWithoutSaving)->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(exporter->cancelled);
    EXPECT_TRUE(EditorWindowController::openEditors().empty());
    fs::remove_all(project);
}

// The export's thread reports to the editor's store, so it ends before the
// store goes: nothing of a cancelled run is left working once the window is
// gone (nor when the program ends right after).
TEST_F(WindowFixture, AnExportCancelledByClosingEndsWithTheEditor) {
    const Session a = record("a", 90);
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto* c = EditorWindowController::show(a);
        c->store().exportTo(dir / "out.mp4");
        ASSERT_TRUE(c->store().exporting());
        const std::weak_ptr<Exporter> exporter = c->store().exporter();
        c->close();
        QMessageBox* box = c->closeQuestion();
        ASSERT_NE(box, nullptr);
        QAbstractButton* cancel = buttonNamed(box, "Cancel Export & Close");
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(EditorWindowController::openEditors().empty());
        EXPECT_TRUE(exporter.expired());
    }
    // What the cancelled runs still had on its way finds no store.
    QCoreApplication::processEvents();
}

TEST_F(WindowFixture, TheExportPanelOffersOnlyTheProjectsKindOfFile) {
    const Session a = record("a", 15);
    ASSERT_FALSE(HasFatalFailure());
    auto* c = EditorWindowController::show(a);
    c->store().edit([](EditorSettings& s) { s.exportResolution = ExportResolution::p720; });

    c->exportVideo();
    QFileDialog* panel = c->exportPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->nameFilters(), QStringList{"MPEG-4 movie (*.mp4)"});
    EXPECT_EQ(panel->windowTitle(), "Export");
    panel->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    c->store().edit([](EditorSettings& s) { s.exportFormat = ExportFormat::gif; });
    c->exportVideo();
    panel = c->exportPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->nameFilters(), QStringList{"GIF image (*.gif)"});
    EXPECT_EQ(panel->defaultSuffix(), "gif");
    EXPECT_TRUE(panel->selectedFiles().value(0).endsWith(".gif"));
    // A name of another kind is given the GIF extension.
    const QString typed = QString::fromStdString((dir / "clip.mp4").string());
    emit panel->fileSelected(typed);
    ASSERT_TRUE(c->store().exporting());
    c->exportVideo();  // no second panel while exporting
    ASSERT_TRUE(waitFor([&] { return !c->store().exporting(); }, 120));
    ASSERT_TRUE(c->store().exportedURL()) << c->store().exportError().value_or("");
    EXPECT_EQ(*c->store().exportedURL(), dir / "clip.mp4.gif");
    EXPECT_TRUE(fs::exists(dir / "clip.mp4.gif"));
    EXPECT_FALSE(fs::exists(dir / "clip.mp4"));
}

TEST_F(WindowFixture, TheLayoutComesFromTheSettingAtOpening) {
    struct Case {
        std::optional<const char*> value;
        bool studio;
    };
    for (const Case& c :
         {Case{"classic", false}, Case{"Classic", true}, Case{"studio", true}, Case{std::nullopt, true}}) {
        SCOPED_TRACE(c.value.value_or("(none)"));
        if (c.value) prefs.setValue("editorLayout", *c.value);
        else prefs.remove("editorLayout");
        EXPECT_EQ(EditorLayout::isStudio(prefs), c.studio);
    }
    const Session a = record("a");
    ASSERT_FALSE(HasFatalFailure());
    prefs.setValue("editorLayout", "classic");
    auto* e = EditorWindowController::show(a);
    EXPECT_FALSE(e->isStudio());
    prefs.setValue("editorLayout", "studio");
    EXPECT_FALSE(EditorWindowController::show(a)->isStudio());  // kept for the window's life
}

// Pictures of the window in each theme and both layouts, for a person to look at.
TEST_F(WindowFixture, WindowPicturesInEachTheme) {
    const Session a = record("20240101-120000", 60);
    ASSERT_FALSE(HasFatalFailure());
    QDir().mkpath(VANTREL_TEST_ARTIFACTS "/preview");
    for (const char* layout : {"classic", "studio"}) {
        prefs.setValue("editorLayout", layout);
        for (Theme::Preset preset : Theme::allPresets) {
            Theme::shared().apply(preset);
            auto* c = EditorWindowController::show(a);
            c->store().seek(1.5);
            ASSERT_TRUE(dynamic_cast<MoviePlayer&>(c->store().player()).waitUntilReady(1.5));
            drawn(c->preview());
            ASSERT_FALSE(HasFatalFailure());
            QCoreApplication::processEvents();
            const QImage shot = c->grab().toImage();
            const QString name =
                QStringLiteral(VANTREL_TEST_ARTIFACTS "/preview/editor-%1-%2.png").arg(layout, Theme::rawValue(preset));
            EXPECT_TRUE(shot.save(name));
            // The stage's corner, under the top bar and beside the rail (the
            // layers column in the Studio), shows the paper: the theme's, or
            // the Studio's own whatever the theme.
            if (c->isStudio()) EXPECT_EQ(shot.pixelColor(239 + 3, 48 + 3), QColor(0x1E1E1E));
            else EXPECT_EQ(shot.pixelColor(63 + 3, 55 + 3), Theme::shared().paper());
            closeWindow(c);
        }
    }
    Theme::shared().apply(Theme::Preset::vezar);
}

}  // namespace
}  // namespace vantrel::test
