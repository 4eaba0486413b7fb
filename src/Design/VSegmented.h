#pragma once
// Pick one of a few values shown side by side. Live look: a bordered bar, the
// chosen segment filled with the accent. Studio look: a recessed track in which
// the chosen segment is a raised card tile. Given less room than it asks for,
// it gives up the padding beside its labels before it cuts one. Values are QVariants compared with ==.
// One keyboard stop; the arrow keys, Home and End choose another segment. Screen
// readers see a group of radio buttons.
#include "Design/AccessibleControl.h"
#include "Design/Tokens.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

namespace vantrel {

class VSegmented : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    struct Option {
        QVariant value;
        QString label;
    };

    VSegmented(std::vector<Option> options, QVariant selection, double height = 32, QWidget* parent = nullptr);

    void setOptions(std::vector<Option> options);
    void setSelection(const QVariant& value);
    const QVariant& selection() const { return selection_; }
    // Told the value the user clicked, after the selection took it.
    void setOnSelect(std::function<void(const QVariant&)> f) { onSelect_ = std::move(f); }

    int count() const { return int(options_.size()); }
    bool isSelected(int index) const;
    // Each segment's rectangle in the current look.
    std::vector<QRectF> segmentRects() const;
    int hoveredIndex() const { return hovered_; }
    // The outline of the whole control in the current look.
    QPainterPath outline() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    int accessiblePartCount() const override { return count(); }
    Part accessiblePart(int index) const override;
    void pressAccessiblePart(int index) override { choose(index); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void selectionChanged(const QVariant& value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent*) override;

private:
    int indexAt(QPointF pos) const;
    void followLook();
    // Each label's width in the look's font.
    std::vector<double> labelWidths(bool studio) const;
    // Selects a segment as a click on it does.
    void choose(int index);

    std::vector<Option> options_;
    QVariant selection_;
    double height_;
    std::function<void(const QVariant&)> onSelect_;
    int hovered_ = -1;
    int pressed_ = -1;
    bool lastStudio_ = false;
};

}  // namespace vantrel
