// The editor's sheets from the keyboard and the pointer in a real editor
// window on a private desktop with a window manager, in both layouts: keys and
// clicks through XTest. A sheet takes the focus however it opened, Tab stays
// inside it, Return on the finished export is Done (no second save dialog),
// and Escape gives the focus back to the control that opened the sheet. The
// export sheet is opened once from the keyboard and once with the pointer.
#include "Design/VBtn.h"
#include "EditorDesktopWorld.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Studio/StudioToolbar.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/EditorTopBar.h"
#include "Editor/Views/ExportSheet.h"
#include "Editor/Views/ShortcutsSheet.h"
#include "Editor/Studio/StudioButtons.h"
#include "Export/Exporter.h"
#include "Editor/Window/EditorWindowController.h"
#include "Support/Desktop.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

using namespace vantrel;
using namespace vantrel::test;

namespace {

struct SheetsDesktop : ::testing::TestWithParam<bool>, EditorDesktopWorld {
    void SetUp() override { openEditorsIn(GetParam() ? QStringLiteral("studio") : QStringLiteral("classic")); }
    void TearDown() override { closeEditors(); }
    static QWidget* focus() { return QApplication::focusWidget(); }
    static bool inside(const QWidget* sheet, const QWidget* w) {
        return sheet && w && (sheet == w || sheet->isAncestorOf(w));
    }
};

TEST_P(SheetsDesktop, SheetsKeepTheKeyboardAndGiveItBack) {
    Desktop& d = *desktop();
    const Recording rec(dir / "20240315-093000", 30);
    EditorWindowController* editor = EditorWindowController::show(rec.session());
    ASSERT_EQ(editor->isStudio(), GetParam());
    editor->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return editor->isActiveWindow(); })) << "the editor never got the keyboard";
    settleFor(0.3);
    EditorStore& store = editor->store();
    QWidget* root = GetParam() ? static_cast<QWidget*>(&editor->studio()) : &editor->root();
    auto shortcuts = [&]() -> QWidget* {
        return GetParam() ? static_cast<QWidget*>(editor->studio().shortcutsSheet()) : editor->root().shortcutsSheet();
    };
    auto exportSheet = [&]() -> ExportSheet* {
        return GetParam() ? editor->studio().exportSheet() : editor->root().exportSheet();
    };
    VBtn* exportButton = GetParam() ? editor->studio().toolbar()->exportButton() : editor->root().topBar()->exportButton();
    QWidget* shortcutsButton = GetParam() ? static_cast<QWidget*>(editor->studio().toolbar()->shortcutsButton())
                                          : editor->root().topBar()->shortcutsButton();
    QWidget* rest = focus();
    ASSERT_TRUE(inside(root, rest)) << "the focus rests in the editor";

    // The shortcuts sheet from its key, then from its button with the pointer.
    for (bool byPointer : {false, true}) {
        SCOPED_TRACE(byPointer ? "pointer" : "keyboard");
        if (byPointer) d.click(shortcutsButton->mapToGlobal(shortcutsButton->rect().center()));
        else d.press("question");
        ASSERT_TRUE(waitUntil([&] { return shortcuts() && inside(shortcuts(), focus()); }, 5))
            << "the sheet did not take the focus";
        for (int i = 0; i < 3; ++i) {
            QWidget* before = focus();
            d.press("Tab");
            waitUntil([&] { return focus() != before; }, 2);
            EXPECT_TRUE(inside(shortcuts(), focus())) << "Tab left the sheet";
        }
        d.press("Escape");
        ASSERT_TRUE(waitUntil([&] { return !shortcuts(); }, 5));
        EXPECT_EQ(focus(), rest) << "the focus did not come back";
    }

    // Export reached with Tab and pressed with Space; its save dialog answered.
    for (int i = 0; i < 200 && focus() != exportButton; ++i) {
        QWidget* before = focus();
        d.press("Tab");
        waitUntil([&] { return focus() != before; }, 2);
    }
    ASSERT_EQ(focus(), exportButton);
    d.press("space");
    ASSERT_TRUE(waitUntil([&] { return editor->exportPanel() != nullptr; }, 5)) << "no save dialog";
    QFileDialog* dialog = editor->exportPanel();
    dialog->selectFile(QString::fromStdString((dir / "out.mp4").string()));
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(waitUntil([&] { return exportSheet() != nullptr; }, 5));
    ASSERT_TRUE(waitUntil([&] { return !store.exporting(); }, 120));
    ASSERT_EQ(exportSheet()->state(), ExportSheet::State::finished);
    ASSERT_TRUE(waitUntil([&] { return inside(exportSheet(), focus()); }, 5)) << "the sheet does not hold the focus";
    d.save(d.grab(*d.windowRect(editor->winId())), GetParam() ? "sheets-exported-studio" : "sheets-exported-classic");
    d.press("Return");
    ASSERT_TRUE(waitUntil([&] { return exportSheet() == nullptr; }, 5)) << "Return did not close the sheet";
    settleFor(0.3);
    EXPECT_EQ(editor->exportPanel(), nullptr) << "Return opened a second save dialog";
    EXPECT_EQ(focus(), exportButton) << "the focus did not go back to Export";

    // Export clicked with the pointer: the finished sheet takes the focus all the
    // same, and Escape closes it and gives the focus back.
    d.click(exportButton->mapToGlobal(exportButton->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return editor->exportPanel() != nullptr; }, 5)) << "no save dialog";
    dialog = editor->exportPanel();
    dialog->selectFile(QString::fromStdString((dir / "again.mp4").string()));
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(waitUntil([&] { return exportSheet() != nullptr; }, 5));
    ASSERT_TRUE(waitUntil([&] { return !store.exporting(); }, 120));
    ASSERT_TRUE(waitUntil([&] { return inside(exportSheet(), focus()); }, 5)) << "the sheet does not hold the focus";
    QWidget* before = focus();
    d.press("Tab");
    waitUntil([&] { return focus() != before; }, 2);
    EXPECT_TRUE(inside(exportSheet(), focus())) << "Tab left the sheet";
    d.press("Escape");
    ASSERT_TRUE(waitUntil([&] { return exportSheet() == nullptr; }, 5)) << "Escape did not close the sheet";
    settleFor(0.3);
    EXPECT_TRUE(inside(root, focus())) << "the focus did not come back to the editor";
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, SheetsDesktop, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "studio" : "classic"; });

}  // namespace
