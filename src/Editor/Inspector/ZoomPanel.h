#pragma once
// The zoom tool: placing a zoom at the playhead by clicking the preview,
// automatic zooms on the recorded clicks, and the list of zoom markers, each
// with its jump, re-aim, remove and amount controls.
#include <QtWidgets/QWidget>

#include <string>
#include <vector>

namespace vantrel {

class CappedScrollArea;
class EditorStore;
class InspectorAction;
class KeyedRowList;
class VHint;
class VToggleButton;
class ZoomRow;

class ZoomPanel : public QWidget {
    Q_OBJECT
public:
    explicit ZoomPanel(EditorStore& store, QWidget* parent = nullptr);

    InspectorAction* addButton() const { return add_; }
    VHint* addHint() const { return addHint_; }
    CappedScrollArea* list() const { return scroll_; }
    KeyedRowList* rows() const { return rows_; }
    // The made row of a marker, or null.
    ZoomRow* row(const std::string& id) const;
    VToggleButton* autoToggle() const { return auto_; }

private:
    void followMarkers();
    // Moves the focus off a row whose zoom goes (its id is not in `ids`) to
    // the row of its neighbour, else to the window's content.
    void handOnFocus(const std::vector<std::string>& ids);
    void followModes();

    EditorStore& store_;
    InspectorAction* add_;
    VHint* addHint_;
    CappedScrollArea* scroll_;
    KeyedRowList* rows_;
    VToggleButton* auto_;
};

}  // namespace vantrel
