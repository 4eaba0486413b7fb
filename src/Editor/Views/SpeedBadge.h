#pragma once
// The small pill that marks a sped-up stretch of the recording on a timeline:
// a fast-forward sign and the speed ("2×", "1.5×"). The timelines paint many of
// them, so the look is a painter of its own; the widget is the same pill as a
// clickable control. It knows nothing of the store: the caller passes the
// range, the width it wants and the action, which selects the range's clip.
#include "Design/AccessibleControl.h"
#include "Design/Tokens.h"
#include "Model/TimedRecords.h"

#include <QtWidgets/QAbstractButton>

#include <functional>

namespace vantrel {

class SpeedBadge : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    static constexpr double minWidth = 34, height = 15, radius = 7;

    // "2×" for a whole speed, else one decimal ("1.5×"); "nan×" for a speed
    // that is not a number.
    static QString text(double speed);
    // "Sped up 2× · click to select the clip".
    static QString helpText(double speed);
    // The badge's size for a wanted width: never narrower than 34, always 15 high.
    static QSizeF frameSize(double width);
    // Draws the badge filling `frame`. `t.studio` picks the Studio look (amber
    // fill, ink content, line border) over the live one (accent fill, onAccent
    // content, ink border).
    static void paint(QPainter& p, const QRectF& frame, double speed, const Tokens& t);
    // The hit area: the badge's rounded rectangle.
    static bool contains(const QRectF& frame, QPointF point);

    SpeedBadge(SpeedRange range, double width, bool studio, std::function<void()> action = {},
               QWidget* parent = nullptr);
    const SpeedRange& range() const { return range_; }
    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override;

private:
    SpeedRange range_;
    double width_;
    bool studio_;
    std::function<void()> action_;
};

}  // namespace vantrel
