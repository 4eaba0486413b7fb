// The export sheet always tells the latest attempt: a refused or failed
// export after a finished one shows its own message, in either editor, and
// the earlier file is no longer offered.
#include "Design/Theme.h"
#include "Editor/Store/EditorLayout.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/ExportSheet.h"
#include "Editor/Window/EditorWindowController.h"
#include "Design/ThemedLabel.h"
#include "Design/VBtn.h"
#include "Export/Exporter.h"
#include "Views/ViewsTestSupport.h"

namespace vantrel::test {
namespace {

// Runs two exports in a row in one editor window and checks that the export sheet and the store
// both describe the second. Each row picks a layout through the settings, opens a window on the
// shared recording, lets a first export finish, then starts one expected to end in the failed
// state while the finished card is still up. The window is deleted before the next row, so each
// row starts with a new store. The hooks are shared by all windows and must be set before the
// first one opens.
TEST(ExportResult, ARefusalOrFailureAfterAFinishedExportShowsItsOwnMessage) {
    TempDir dir;
    VirtualScheduler clock;
    SettingsStore prefs{QString::fromStdString(dir.file("prefs.ini"))};
    Theme::shared().apply(Theme::Preset::vezar);
    const Recording recording(dir / "20240101-120000", 15);
    auto& h = EditorWindowController::hooks();
    h = {};
    h.showHome = [] {};
    h.orderOutHome = [] {};
    h.recorderPhase = [] { return RecorderStore::Phase::idle(); };
    // Captures locals by reference, as the settings pointer below does, so the hooks must be
    // cleared before this test returns.
    h.services = [&] { return playerServices(clock, prefs); };
    h.settings = &prefs;
    // A folder already holds this export name, so the last row's export cannot put its file there.
    fs::create_directories(dir / "a-folder.mp4");

    struct Row {
        const char* name;
        bool studio;
        fs::path second;      // the later attempt
        std::string message;  // what the sheet then says (its start)
    };
    const Row rows[] = {
        {"refused, classic", false, recording.folder / "screen.mp4", "Choose another name"},
        {"refused, Studio", true, recording.folder / "screen.mp4", "Choose another name"},
        {"failed, Studio", true, dir / "a-folder.mp4", ""},
    };
    int attempt = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ++attempt;
        // Must precede show(), since the layout is chosen when the window opens.
        prefs.setValue(EditorLayout::key, row.studio ? "studio" : "classic");
        auto* c = EditorWindowController::show(recording.session());
        c->resize(1440, 900);
        EditorStore& store = c->store();
        // Asks the window again at each call, because the sheet can be replaced or gone after an
        // attempt or a close.
        auto sheetOf = [&] { return row.studio ? c->studio().exportSheet() : c->root().exportSheet(); };

        // Numbered per row (first-1.mp4, first-2.mp4), so a file left by an earlier row cannot
        // satisfy the exists check.
        const fs::path first = dir / ("first-" + std::to_string(attempt) + ".mp4");
        store.exportTo(first);
        ASSERT_TRUE(waitFor([&] { return !store.exporting(); }, 120));
        ASSERT_NE(sheetOf(), nullptr);
        ASSERT_EQ(sheetOf()->state(), ExportSheet::State::finished) << store.exportError().value_or("");
        ASSERT_TRUE(fs::exists(first));

        // The finished card is still up when the next attempt is made.
        store.exportTo(row.second);
        ASSERT_TRUE(waitFor([&] { return !store.exporting(); }, 120));
        QCoreApplication::processEvents();
        ExportSheet* sheet = sheetOf();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->state(), ExportSheet::State::failed);
        ASSERT_TRUE(store.exportError());
        EXPECT_FALSE(store.exportedURL()) << "the earlier file is not this attempt's result";
        EXPECT_EQ(sheet->errorLabel()->text(), QString::fromStdString(*store.exportError()));
        EXPECT_TRUE(sheet->errorLabel()->isVisibleTo(sheet));
        EXPECT_FALSE(sheet->fileLabel()->isVisibleTo(sheet));
        EXPECT_TRUE(sheet->errorLabel()->text().startsWith(QString::fromStdString(row.message)));
        sheet->grab().save(artifact(QStringLiteral("export-after-finished-%1.png").arg(attempt)));

        sheet->closeButton()->click();
        // Runs pending deleteLater() calls now, which processEvents() alone may leave queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(sheetOf(), nullptr);
        delete c;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Pool work must end before the locals it may use are destroyed.
    QThreadPool::globalInstance()->waitForDone();
    EditorWindowController::hooks() = {};
}

}  // namespace
}  // namespace vantrel::test
