#pragma once
// One overlay in the overlays panel. Collapsed it is a summary (kind, times,
// title) that selects the overlay when pressed, with a remove button. The
// selected overlay's row opens into its editor: the title and value texts
// (typed live, one undo step per visit of a field), the rows (one step per
// change), start and end nudged by half a second (kept at least 0.8 s
// apart), the screen position, the pointer's place at the playhead for the
// kinds that point, and a move to the playhead.
#include "Model/OverlayItem.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <string>

class QMenu;
class QPlainTextEdit;

namespace vantrel {

class CardIconButton;
class EditorStore;
class SymbolGlyph;
class ThemedLabel;
class VBtn;
class VChip;
class VTextField;

// The value field's placeholder of a kind; empty for the kinds without one.
QString overlayValuePlaceholder(OverlayKind kind);
// Whether a kind has the rows field.
bool overlayHasRows(OverlayKind kind);
// "Auto", "Top left", ….
QString overlayPositionName(OverlayPosition position);
// What a nudge of `delta` seconds of the start (or the end) makes of `item`
// in a recording `duration` long.
OverlayItem nudgedOverlay(OverlayItem item, bool start, double delta, double duration);
// "0:04 – 0:08 · Welcome" (the title part only when there is one).
QString overlayTimesText(const OverlayItem& item);

class OverlayRow : public QWidget {
    Q_OBJECT
public:
    OverlayRow(EditorStore& store, const OverlayItem& item, bool selected, QWidget* parent = nullptr);
    ~OverlayRow() override;

    void display(const OverlayItem& item, bool selected);
    const std::string& id() const { return item_.id; }
    bool selected() const { return selected_; }

    QAbstractButton* summary() const { return summary_; }
    VChip* aiChip() const { return aiChip_; }
    CardIconButton* removeButton() const { return remove_; }
    QWidget* editor() const { return editor_; }
    VTextField* titleField() const { return title_; }
    VTextField* valueField() const { return value_; }
    QPlainTextEdit* rowsField() const { return rows_; }
    ThemedLabel* startReadout() const { return startReadout_; }
    ThemedLabel* endReadout() const { return endReadout_; }
    CardIconButton* nudgeButton(bool start, bool plus) const;
    QAbstractButton* positionButton() const { return position_; }
    // The position menu while it is open.
    QMenu* positionMenu() const { return menu_; }
    VBtn* pointButton() const { return point_; }
    VBtn* playheadButton() const { return playhead_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    void styleRows();
    VTextField* textField(const QString& placeholder, std::string OverlayItem::*field);
    QWidget* nudgeControl(const QString& label, bool start, ThemedLabel** readout);
    void openPositionMenu();
    void closeGesture();
    void resizeRows();

    QPointer<EditorStore> store_;
    OverlayItem item_;
    bool selected_;
    bool gestureOpen_ = false;
    bool showingRows_ = false;

    QAbstractButton* summary_;
    SymbolGlyph* icon_;
    ThemedLabel* kindLabel_;
    ThemedLabel* timesLabel_;
    VChip* aiChip_;
    CardIconButton* remove_;
    QWidget* editor_;
    VTextField* title_;
    VTextField* value_ = nullptr;
    QPlainTextEdit* rows_ = nullptr;
    ThemedLabel* startReadout_;
    ThemedLabel* endReadout_;
    CardIconButton* nudges_[2][2] = {};
    QAbstractButton* position_;
    QPointer<QMenu> menu_;
    VBtn* point_ = nullptr;
    VBtn* playhead_;
};

}  // namespace vantrel
