#pragma once
// The left column of the Studio layout, 239 points wide: the length of the
// finished video, then the layers of the edit in four groups — the kept
// clips, the zooms, the captions and the media (webcam and music) — and a
// card summing up the recording. Each row selects its layer, opens its tool
// and, where the layer has a time, moves the playhead there. Rows are kept
// and updated in place while the layers stay the same.
//
// The clips and the zooms are choices (one of them is selected), read as
// radio buttons: the arrows move the selection. The captions and the media are
// lists: their rows are list items, the arrows only move the focus among them
// and Return acts on the row.
//
// Delete and Backspace on a focused clip or zoom take it away, whether or not
// it is the selected one, as one undo step; the focus then goes to its
// neighbour, the next of its group else the one before, where the arrows go on
// choosing, Space still plays and the next Delete takes that one: choosing
// edits nothing, and a focus handed on chooses nothing. With none left in the
// group, the editor's content takes the focus.
#include "Editor/Studio/StudioButtons.h"

#include <QtWidgets/QWidget>

#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class EditorStore;
class ThemedLabel;

class LayerRow : public StudioButton {
    Q_OBJECT
public:
    struct Look {
        QString id, symbol, name, time;
        bool selected = false;
        bool operator==(const Look&) const = default;
    };
    LayerRow(Look look, std::function<void()> action, QWidget* parent = nullptr);
    void setLook(Look look);
    const Look& look() const { return look_; }
    // Makes the row an item of a list rather than one of several choices.
    void setListItem();
    // What Delete and Backspace do while the row has the focus (none: the editor's Delete).
    void setRemoval(std::function<void()> remove);
    bool listItem() const { return listItem_; }
    QSize sizeHint() const override { return {223, 28}; }
    QString accessibleText() const override;
    QAccessible::Role accessibleRole() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
    bool listItem_ = false;
    std::function<void()> remove_;
};

class StudioLayersPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 239;

    explicit StudioLayersPanel(EditorStore& store, QWidget* parent = nullptr);

    struct Group {
        QWidget* box = nullptr;
        QVBoxLayout* rows = nullptr;
        ThemedLabel* empty = nullptr;
        std::vector<LayerRow*> items;
        bool list = false;  // rows are list items, not choices
        // A focused row that goes hands the focus to a neighbour of its group.
        bool keepsFocus = false;
    };
    const Group& clips() const { return groups_[0]; }
    const Group& zooms() const { return groups_[1]; }
    const Group& captions() const { return groups_[2]; }
    const Group& media() const { return groups_[3]; }
    // "0:42": the length after cuts, trims and speed changes.
    QString lengthText() const;
    QScrollArea* scrollArea() const { return scroll_; }
    // Rows made so far (rows updated in place are not made again).
    int rowsMade() const { return made_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Entry {
        LayerRow::Look look;
        std::function<void()> action;
        std::function<void()> remove = {};
    };
    void refresh();
    void fill(Group& group, std::vector<Entry> entries);
    // Moves the focus off a row of `before` about to be deleted (non-null in `going`).
    void handOnFocus(const std::vector<LayerRow*>& before, const std::vector<LayerRow*>& going);

    EditorStore& store_;
    Group groups_[4];
    QScrollArea* scroll_ = nullptr;
    ThemedLabel* length_ = nullptr;
    int made_ = 0;
};

}  // namespace vantrel
