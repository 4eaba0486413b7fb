#pragma once
// One zoom marker in the zoom panel: "#2 · 0:14 · 5.0s" (jumps to it; Delete
// there removes the zoom), re-aim and remove buttons, and its amount slider.
// Highlighted while selected or being re-aimed. A row is kept by the marker's
// id and brought up to date in place when the marker or its position in the
// list changes.
#include "Model/TimedRecords.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

namespace vantrel {

class CardIconButton;
class EditorStore;
class ThemedLabel;
class VSlider;

class ZoomRow : public QWidget {
    Q_OBJECT
public:
    ZoomRow(EditorStore& store, const ZoomMarker& marker, int index, QWidget* parent = nullptr);

    // Brings the row up to date with the store (marker value, index, highlight).
    void showMarker(const ZoomMarker& marker, int index);

    // (amount − 1) × 100, rounded halves away from zero.
    static long long percent(double amount);
    static QString jumpText(int index, const ZoomMarker& marker);

    const ZoomMarker& marker() const { return marker_; }
    int index() const { return index_; }
    bool highlighted() const { return highlighted_; }
    bool aiming() const { return aiming_; }
    QAbstractButton* jumpButton() const { return jump_; }
    CardIconButton* aimButton() const { return aim_; }
    CardIconButton* removeButton() const { return remove_; }
    VSlider* amountSlider() const { return slider_; }
    ThemedLabel* amountText() const { return value_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    EditorStore& store_;
    ZoomMarker marker_;
    int index_ = -1;
    bool highlighted_ = false, aiming_ = false;
    QAbstractButton* jump_;
    CardIconButton* aim_;
    CardIconButton* remove_;
    VSlider* slider_;
    ThemedLabel* value_;
};

}  // namespace vantrel
