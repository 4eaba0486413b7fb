// The stage's tool squares: what each one does to the store's modes, what it
// shows as selected, and that each is reached by Tab, named and pressed from
// the keyboard.
#include "Design/Tokens.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Views/CanvasTools.h"
#include "Editor/Views/StageView.h"
#include "Editor/Views/ToolSquare.h"

#include <QtGui/QAccessible>
#include <QtGui/QEnterEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace vantrel::test {
namespace {

// Presses the stage's tool squares by mouse and keyboard and checks the store's modes, crop, cuts
// and undo depth against what the squares show as selected. Every test starts from a fresh store
// with two zoom markers and automatic zooms off, under a visible stage view. The view is built on
// a reference to the store, so the store is declared first and destroyed last of the two. Within a
// test the presses build on each other: the crop applied early on is what a later cancelled crop
// must leave in place.
struct StageTools : ::testing::Test {
    Fixture f;
    std::unique_ptr<EditorStore> store;
    std::unique_ptr<StageView> view;

    void SetUp() override {
        store = f.open();
        // A re-aim by index needs a marker to exist: toggleAim(0) below takes the first.
        store->edit([](EditorSettings& s) {
            s.autoZoomEnabled = false;
            s.zoomMarkers = {ZoomMarker{"a", 1, 2, 1.3, 0.5, 0.5}, ZoomMarker{"b", 5, 2, 1.3, 0.5, 0.5}};
        });
        view = std::make_unique<StageView>(*store, true);
        view->resize(900, 500);
        view->show();
        QApplication::processEvents();
    }
    ToolSquare& square(CanvasTools::Square which) const { return view->tools().square(which); }
    void press(CanvasTools::Square which) { QTest::mouseClick(&square(which), Qt::LeftButton); }
    // Which squares show as selected: select, zoom, crop, split.
    std::array<bool, 4> selected() const {
        return {square(CanvasTools::select).selected(), square(CanvasTools::zoom).selected(),
                square(CanvasTools::crop).selected(), square(CanvasTools::split).selected()};
    }
};

TEST_F(StageTools, SquaresChangeTheModesAndShowThem) {
    using S = std::array<bool, 4>;
    EXPECT_EQ(selected(), (S{true, false, false, false}));

    // Crop twice: into crop mode, then the crop is applied as one step.
    press(CanvasTools::crop);
    EXPECT_TRUE(store->cropping());
    EXPECT_EQ(selected(), (S{false, false, true, false}));
    store->setCropRect({0.1, 0.1, 0.5, 0.5});
    // Read after the rectangle is set, so the one extra step counted below belongs to the second
    // press alone.
    const int steps = store->undoDepth();
    press(CanvasTools::crop);
    EXPECT_FALSE(store->cropping());
    EXPECT_EQ(store->settings().crop, (CropRect{0.1, 0.1, 0.5, 0.5}));
    EXPECT_EQ(store->undoDepth(), steps + 1);

    // Select while cropping leaves without applying.
    press(CanvasTools::crop);
    // Differs from the crop already applied, so a press of Select that applied it would show in
    // the settings.
    store->setCropRect({0.2, 0.2, 0.3, 0.3});
    press(CanvasTools::select);
    EXPECT_FALSE(store->cropping());
    EXPECT_EQ(store->settings().crop, (CropRect{0.1, 0.1, 0.5, 0.5}));
    EXPECT_EQ(selected(), (S{true, false, false, false}));

    // The zoom square during a re-aim starts placing; it stays selected throughout.
    store->toggleAim(0);
    EXPECT_EQ(selected(), (S{false, true, false, false}));
    // The square looks the same while aiming and while placing, so only the store and the hint
    // text tell that the press switched from one to the other.
    press(CanvasTools::zoom);
    EXPECT_TRUE(store->addingZoom());
    EXPECT_FALSE(store->aimingIndex());
    EXPECT_EQ(selected(), (S{false, true, false, false}));
    EXPECT_EQ(view->hintText(), QStringLiteral("Click on the preview to place the zoom focus"));

    // Split never shows as selected.
    store->seek(4);
    press(CanvasTools::split);
    EXPECT_EQ(store->settings().cutPoints, std::vector<double>{4});
    EXPECT_FALSE(square(CanvasTools::split).selected());
}

TEST_F(StageTools, HoveringTheSplitSquareFillsItSoftly) {
    ToolSquare& split = square(CanvasTools::split);
    const QPointF centre(16, 16);
    QEnterEvent enter(centre, centre, split.mapToGlobal(centre));
    QApplication::sendEvent(&split, &enter);
    ASSERT_TRUE(split.hovering());
    const QImage image = split.grab().toImage();
    const Tokens t = Tokens::live();
    // Both pixels are in the row of the centre, y = 16: column 0 is the outline and column 4 lies
    // in the fill.
    EXPECT_EQ(image.pixelColor(4, 16), t.accentSoft);
    EXPECT_EQ(image.pixelColor(0, 16), t.ink) << "outlined in ink";
}

TEST_F(StageTools, EverySquareIsReachedByTabNamedAndPressedFromTheKeyboard) {
    struct Row {
        CanvasTools::Square which;
        const char* name;
        bool checkable;
    };
    const Row rows[] = {{CanvasTools::select, "Select", true},
                        {CanvasTools::zoom, "Add zoom", true},
                        {CanvasTools::crop, "Crop", true},
                        {CanvasTools::split, "Split at playhead", false}};
    // QApplication has no focus widget unless one of its windows is active.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Only the first square is given the focus by hand. The Tab at the end of each round must
    // bring it to the next row's square, so the rows stand in tab order.
    square(CanvasTools::select).setFocus(Qt::TabFocusReason);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ToolSquare& s = square(r.which);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&s);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(s.focusPolicy(), Qt::TabFocus) << "a click leaves the focus where it was";
        // The modes are one of several: radio buttons; Split is a plain button.
        EXPECT_EQ(node->role(), r.checkable ? QAccessible::RadioButton : QAccessible::Button);
        EXPECT_EQ(s.accessibleName(), QString::fromUtf8(r.name));
        EXPECT_FALSE(s.toolTip().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), &s) << "reached by Tab";
        EXPECT_EQ(node->text(QAccessible::Name), QString::fromUtf8(r.name));
        EXPECT_EQ(bool(node->state().checkable), r.checkable);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ToolSquare& crop = square(CanvasTools::crop);
    crop.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&crop, Qt::Key_Space);
    EXPECT_TRUE(store->cropping());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&crop)->state().checked);
    QTest::keyClick(&crop, Qt::Key_Return);
    // Polls with the event loop running, so a press that takes effect a little after Return still
    // passes.
    QTRY_VERIFY(!store->cropping());
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(&crop)->state().checked);
}

}  // namespace
}  // namespace vantrel::test
