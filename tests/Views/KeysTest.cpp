// The editor's keyboard on the classic root, offscreen: what reaches the key
// handler and what does not. The same presses through a real X server, with
// the menu bar attached, are in the desktop tests.
#include "Design/VSlider.h"
#include "Design/VBtn.h"
#include "Design/VTextField.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Inspector/PanelFactory.h"
#include "Editor/Views/EditorKeyboard.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/ExportSheet.h"
#include "Editor/Views/InspectorView.h"
#include "Editor/Views/ShortcutsSheet.h"
#include "Editor/Views/StoreBinding.h"
#include "Editor/Views/ToolRail.h"
#include "Views/ViewsTestSupport.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>

namespace vantrel::test {
namespace {

struct Keys : ::testing::Test, Fixture {
    std::unique_ptr<EditorStore> store;
    QWidget window;
    EditorRootView* root = nullptr;
    int undos = 0, exports = 0;

    void SetUp() override {
        meta.duration = 30;
        store = open();
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        EditorRootView::Actions a;
        a.panels = [this](EditorTool tool) { return makeInspectorPanel(tool, PanelContext{*store, {}}); };
        a.onExport = [this] { ++exports; };
        root = new EditorRootView(*store, std::move(a), &window);
        layout->addWidget(root);
        // What a menu bar holds: Undo and Export on the window.
        addAction(QKeySequence::Undo, [this] { ++undos; });
        addAction(QKeySequence(QStringLiteral("Ctrl+E")), [this] { ++exports; });
        window.resize(1440, 900);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override {
        store->pause();
        settle(*store);
    }
    void addAction(const QKeySequence& keys, std::function<void()> f) {
        auto* action = new QAction(&window);
        action->setShortcut(keys);
        QObject::connect(action, &QAction::triggered, &window, std::move(f));
        window.addAction(action);
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    void key(int k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(focus(), Qt::Key(k), m); }
    // A press as a held key repeats it.
    void repeat(int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(focus(), &e);
    }
    QWidget* panel() const { return root->inspector()->panel(); }
};

TEST_F(Keys, TheRootHoldsTheFocusAndSpacePlaysOnceAlsoAfterAClick) {
    EXPECT_EQ(focus(), root);
    key(Qt::Key_Space);
    EXPECT_TRUE(store->isPlaying());
    EXPECT_EQ(root->keyboard()->handled(), 1);
    key(Qt::Key_Space);
    EXPECT_FALSE(store->isPlaying());

    // A click on a button leaves the focus where it was.
    QTest::mouseClick(root->rail()->button(EditorTool::music), Qt::LeftButton, {},
                      root->rail()->button(EditorTool::music)->buttonRect().center().toPoint());
    EXPECT_EQ(store->tool(), EditorTool::music);
    EXPECT_EQ(focus(), root);
    key(Qt::Key_Space);
    EXPECT_TRUE(store->isPlaying());
}

TEST_F(Keys, RepeatsReachTheHandlerAndReleasesNever) {
    store->seek(10);
    repeat(Qt::Key_Right);
    repeat(Qt::Key_Right);
    EXPECT_DOUBLE_EQ(store->currentTime(), 12);
    EXPECT_EQ(root->keyboard()->handled(), 2);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(focus(), &release);
    EXPECT_FALSE(store->isPlaying());
    EXPECT_EQ(root->keyboard()->handled(), 2);
    repeat(Qt::Key_Space);  // a held Space does not toggle again and again
    EXPECT_FALSE(store->isPlaying());
}

TEST_F(Keys, MenuCommandsStayWithTheMenusAndTheEditorsKeysWithTheEditor) {
    key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(exports, 1);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(root->keyboard()->handled(), 0);
    // Ctrl+number opens a tool, Ctrl+B splits: the editor's own.
    key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(store->tool(), store->availableTools()[2]);
    store->seek(5);
    key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(store->settings().cutPoints, std::vector<double>{5});
    // A shortcut of the window on an editor key never fires: the editor claims it.
    int stolen = 0;
    addAction(QKeySequence(Qt::Key_S), [&] { ++stolen; });
    store->seek(7);
    key(Qt::Key_S);
    EXPECT_EQ(stolen, 0);
    EXPECT_EQ(store->settings().cutPoints, (std::vector<double>{5, 7}));
}

TEST_F(Keys, AFocusedFieldKeepsItsKeys) {
    auto* field = new VTextField(QStringLiteral("Title"), QString());
    panel()->layout()->addWidget(field);
    QCoreApplication::processEvents();
    store->seek(10);
    store->setSelectedMarkerID(std::string("m"));
    field->lineEdit()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focus(), field->lineEdit());
    key(Qt::Key_A);
    key(Qt::Key_Space);
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    key(Qt::Key_Escape);
    EXPECT_EQ(field->lineEdit()->text(), "a ");
    key(Qt::Key_Z, Qt::ControlModifier);  // the field's own undo
    EXPECT_NE(field->lineEdit()->text(), "a ");
    EXPECT_FALSE(store->isPlaying());
    EXPECT_DOUBLE_EQ(store->currentTime(), 10);
    EXPECT_EQ(undos, 0);
    EXPECT_EQ(root->keyboard()->handled(), 0);
    EXPECT_EQ(store->selectedMarkerID(), std::optional<std::string>("m"));

    // Back on the root the keys are the editor's again; Shift-z types Z: automatic zoom.
    root->setFocus();
    const bool autoZoom = store->settings().autoZoomEnabled;
    QTest::keyClick(root, 'Z', Qt::ShiftModifier);
    EXPECT_NE(store->settings().autoZoomEnabled, autoZoom);
    EXPECT_FALSE(store->addingZoom());
}

TEST_F(Keys, ArrowsMoveAFocusedSlider) {
    auto* row = new VSliderRow(QStringLiteral("Padding"), QString(), 0, 0, 40, 1);
    bindSliderRow(row, *store, field(&EditorSettings::padding));
    panel()->layout()->addWidget(row);
    QCoreApplication::processEvents();
    store->seek(10);
    row->slider()->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(store->settings().padding, 2);
    EXPECT_EQ(store->undoDepth(), 2);  // a key press is one whole edit
    EXPECT_DOUBLE_EQ(store->currentTime(), 10);
    root->setFocus();
    key(Qt::Key_Right);
    EXPECT_DOUBLE_EQ(store->currentTime(), 11);
}

TEST_F(Keys, TheSheetOnTopGetsEscapeAndReturnFirst) {
    store->setSelectedMarkerID(std::string("m"));
    key(Qt::Key_Question, Qt::ShiftModifier);
    ASSERT_NE(root->shortcutsSheet(), nullptr);
    key(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(store->showShortcuts());
    EXPECT_EQ(store->selectedMarkerID(), std::optional<std::string>("m"));  // not the editor's Escape
    key(Qt::Key_Escape);
    EXPECT_EQ(store->selectedMarkerID(), std::nullopt);

    // A failed export's sheet: Return closes it.
    store->setShowShortcuts(true);
    store->exportTo(folder / "vantrel.meta.json");
    ASSERT_NE(root->exportSheet(), nullptr);
    key(Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(root->exportSheet(), nullptr);
    EXPECT_TRUE(store->showShortcuts());  // the one below stays
}

}  // namespace
}  // namespace vantrel::test
