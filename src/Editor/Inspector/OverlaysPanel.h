#pragma once
// The overlays tool: the style every overlay of the project shares, a button
// per kind that adds one at the playhead, and every overlay on the timeline
// in order of its start (the stored list is left as it is), each as a row
// that opens into its editor when selected.
#include "Model/OverlayItem.h"

#include <QtWidgets/QWidget>

#include <map>
#include <string>
#include <vector>

namespace vantrel {

class ColorWell;
class EditorStore;
class KeyedRowList;
class OverlayRow;
class VCard;
class VHint;
class VOption;
class VSegmented;
class VSliderRow;

class OverlaysPanel : public QWidget {
    Q_OBJECT
public:
    explicit OverlaysPanel(EditorStore& store, QWidget* parent = nullptr);

    // The ids in list order: by start time, ties in stored order.
    static std::vector<std::string> listOrder(const std::vector<OverlayItem>& overlays);

    VSegmented* themes() const { return themes_; }
    ColorWell* accentWell() const { return accent_; }
    VSliderRow* sizeRow() const { return size_; }
    VSliderRow* entranceRow() const { return entrance_; }
    VOption* addButton(OverlayKind kind) const { return adds_.at(kind); }
    VCard* listCard() const { return list_; }
    VHint* emptyHint() const { return empty_; }
    KeyedRowList* rows() const { return rows_; }
    OverlayRow* row(const std::string& id) const;

private:
    void follow();

    EditorStore& store_;
    VSegmented* themes_;
    ColorWell* accent_;
    VSliderRow* size_;
    VSliderRow* entrance_;
    std::map<OverlayKind, VOption*> adds_;
    VCard* list_;
    VHint* empty_;
    KeyedRowList* rows_;
};

}  // namespace vantrel
