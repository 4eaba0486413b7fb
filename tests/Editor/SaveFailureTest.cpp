// An edit that cannot be written is never lost in silence: the badge beside
// the date turns to "Not saved" with the reason (both editors), the next
// change tries again, a folder that works again turns the badge back, and
// closing the window asks before the unsaved edit is dropped. The stand-in
// for a read-only folder also holds for root: "project.json" is occupied by a
// folder, which no rename can replace.
#include "Design/Theme.h"
#include "Editor/Store/EditorLayout.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Studio/StudioToolbar.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/EditorTopBar.h"
#include "Editor/Views/SaveBadge.h"
#include "Editor/Window/EditorWindowController.h"
#include "Views/ViewsTestSupport.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QMessageBox>

namespace vantrel::test {
namespace {

struct SaveFailure : ::testing::Test {
    TempDir dir;
    VirtualScheduler clock;
    SettingsStore prefs{QString::fromStdString(dir.file("prefs.ini"))};
    std::unique_ptr<Recording> recording;

    void SetUp() override {
        Theme::shared().apply(Theme::Preset::vezar);
        recording = std::make_unique<Recording>(dir / "20240101-120000", 15);
        auto& h = EditorWindowController::hooks();
        h = {};
        h.showHome = [] {};
        h.orderOutHome = [] {};
        h.recorderPhase = [] { return RecorderStore::Phase::idle(); };
        h.services = [this] { return playerServices(clock, prefs); };
        h.settings = &prefs;
    }
    void TearDown() override {
        unblock();
        for (auto* c : std::vector(EditorWindowController::openEditors())) delete c;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThreadPool::globalInstance()->waitForDone();
        EditorWindowController::hooks() = {};
    }

    fs::path project() const { return recording->folder / "project.json"; }
    // The folder stops taking the project: its name is a folder's now.
    void block() {
        fs::remove(project());
        fs::create_directories(project() / "kept");
    }
    void unblock() {
        if (fs::is_directory(project())) fs::remove_all(project());
    }

    EditorWindowController* openWindow(bool studio) {
        prefs.setValue(EditorLayout::key, studio ? "studio" : "classic");
        auto* c = EditorWindowController::show(recording->session());
        c->resize(1440, 900);
        return c;
    }
    static SaveBadge* badgeOf(EditorWindowController* c) {
        return c->isStudio() ? c->studio().toolbar()->saveBadge() : c->root().topBar()->saveBadge();
    }
    // One change, through its debounced save to the answer on the main thread.
    void change(EditorStore& store, double speed) {
        store.setSpeed(speed);
        clock.advance(EditorStore::saveDelay);
        settle(store);
    }
    static QString accessible(QWidget* w, QAccessible::Text t) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        return a ? a->text(t) : QString();
    }
};

TEST_F(SaveFailure, TheBadgeWarnsWithTheReasonRetriesAtTheNextChangeAndRecovers) {
    for (bool studio : {false, true}) {
        SCOPED_TRACE(studio ? "Studio" : "classic");
        auto* c = openWindow(studio);
        EditorStore& store = c->store();
        SaveBadge* badge = badgeOf(c);
        ASSERT_NE(badge, nullptr);
        EXPECT_FALSE(badge->warns());
        EXPECT_EQ(accessible(badge, QAccessible::Name), "Auto-saved");
        EXPECT_TRUE(badge->toolTip().isEmpty());
        const int calmWidth = badge->sizeHint().width();

        block();
        change(store, 2);
        ASSERT_TRUE(store.saveError());
        // The cause in a user's words, not the writer's steps.
        EXPECT_EQ(*store.saveError(), "project.json is a folder");
        EXPECT_TRUE(badge->warns());
        EXPECT_EQ(badge->text(), "Not saved");
        EXPECT_EQ(accessible(badge, QAccessible::Name), "Not saved");
        const QString reason = QString::fromStdString(*store.saveError());
        EXPECT_TRUE(badge->toolTip().contains(reason)) << badge->toolTip().toStdString();
        EXPECT_TRUE(badge->toolTip().contains("project.json"));
        EXPECT_EQ(accessible(badge, QAccessible::Description), badge->toolTip());
        // The badge is laid out at its new size (neither cut nor overlapping).
        QCoreApplication::processEvents();
        EXPECT_EQ(badge->width(), badge->sizeHint().width());
        EXPECT_NE(badge->width(), calmWidth);
        if (studio) {
            c->studio().toolbar()->grab().save(artifact("save-badge-studio-not-saved.png"));
        } else {
            c->root().topBar()->grab().save(artifact("save-badge-classic-not-saved.png"));
        }

        // The next change tries again (and fails again while nothing changed).
        change(store, 2.5);
        EXPECT_TRUE(badge->warns());

        // The folder takes the project again: the next change is written and the badge turns back.
        unblock();
        EXPECT_TRUE(badge->warns()) << "nothing was written yet";
        change(store, 3);
        EXPECT_FALSE(store.saveError());
        EXPECT_FALSE(badge->warns());
        EXPECT_EQ(accessible(badge, QAccessible::Name), "Auto-saved");
        EXPECT_TRUE(badge->toolTip().isEmpty());
        EXPECT_EQ(EditorSettings::load(recording->folder).settings.playbackSpeed, 3);
        QCoreApplication::processEvents();
        EXPECT_EQ(badge->width(), calmWidth);
        if (studio) c->studio().toolbar()->grab().save(artifact("save-badge-studio-saved.png"));
        else c->root().topBar()->grab().save(artifact("save-badge-classic-saved.png"));

        delete c;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SaveFailure, ClosingAWindowWhoseEditIsNotSavedAsksFirst) {
    auto* c = openWindow(true);
    EditorStore& store = c->store();
    block();
    change(store, 2);
    ASSERT_TRUE(store.saveError());

    auto button = [](QMessageBox* box, const char* text) -> QAbstractButton* {
        for (auto* b : box->buttons())
            if (b->text() == text) return b;
        return nullptr;
    };
    auto closeAndAsk = [&]() -> QMessageBox* {
        c->close();
        QCoreApplication::processEvents();
        return c->closeQuestion();
    };

    // Cancel keeps the window and the edit.
    QMessageBox* box = closeAndAsk();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(box->text(), EditorWindowController::notSavedTitle);
    EXPECT_TRUE(box->informativeText().contains(QString::fromStdString(*store.saveError())));
    ASSERT_EQ(box->buttons().size(), 3);
    QAbstractButton* again = button(box, EditorWindowController::saveAgain);
    QAbstractButton* cancel = button(box, "Cancel");
    ASSERT_NE(again, nullptr);
    ASSERT_NE(button(box, EditorWindowController::closeWithoutSaving), nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), again);
    EXPECT_EQ(box->escapeButton(), cancel);
    for (auto* b : box->buttons()) EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus) << b->text().toStdString();
    cancel->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(EditorWindowController::openEditors().size(), 1u);
    EXPECT_EQ(store.settings().playbackSpeed, 2);

    // Save again while the folder still refuses: the question comes back.
    box = closeAndAsk();
    ASSERT_NE(box, nullptr);
    button(box, EditorWindowController::saveAgain)->click();
    QCoreApplication::processEvents();
    ASSERT_NE(c->closeQuestion(), nullptr);
    EXPECT_TRUE(c->closeQuestion()->isVisible());
    EXPECT_EQ(EditorWindowController::openEditors().size(), 1u);

    // Save again once the folder takes it: written, and the window closes.
    unblock();
    button(c->closeQuestion(), EditorWindowController::saveAgain)->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(EditorWindowController::openEditors().empty());
    EXPECT_EQ(EditorSettings::load(recording->folder).settings.playbackSpeed, 2);

    // Close without saving closes at once and leaves the folder as it was.
    c = openWindow(false);
    block();
    change(c->store(), 4);
    box = closeAndAsk();
    ASSERT_NE(box, nullptr);
    button(box, EditorWindowController::closeWithoutSaving)->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(EditorWindowController::openEditors().empty());
    EXPECT_TRUE(fs::is_directory(project() / "kept"));

    // A window whose edit is saved closes without a question.
    unblock();
    c = openWindow(false);
    change(c->store(), 5);
    c->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(EditorWindowController::openEditors().empty());
    EXPECT_EQ(EditorSettings::load(recording->folder).settings.playbackSpeed, 5);
}

}  // namespace
}  // namespace vantrel::test
