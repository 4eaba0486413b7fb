#pragma once
// What the style panel tests share: the editor fixture, pictures written
// under test-artifacts/panels, a drag of a slider through the pointer, and
// the store's undo depth around an action.
#include "Design/VSlider.h"
#include "Editor/EditorTestSupport.h"
#include "Views/ViewsTestSupport.h"

namespace vantrel::test {

inline QString panelArtifact(const QString& name) {
    QDir().mkpath(VANTREL_TEST_ARTIFACTS "/panels");
    return QStringLiteral(VANTREL_TEST_ARTIFACTS "/panels/") + name;
}

// Presses `slider` where its thumb sits at the value fraction `from`, moves
// it through each of `through` and releases it at the last one.
inline void dragSlider(VSlider* slider, double from, std::initializer_list<double> through) {
    const QRectF f = slider->frameRect();
    const double d = SliderMath::thumbDiameter(studioChrome(slider));
    auto at = [&](double fraction) {
        return QPointF(f.left() + d / 2 + fraction * (f.width() - d), f.center().y()).toPoint();
    };
    QTest::mousePress(slider, Qt::LeftButton, {}, at(from));
    QPoint last = at(from);
    for (double t : through) {
        last = at(t);
        mouse(slider, QEvent::MouseMove, last, Qt::LeftButton);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, last);
}

inline void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

}  // namespace vantrel::test
