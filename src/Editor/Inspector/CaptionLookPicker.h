#pragma once
// How the project's captions look: the caption look, and for the two looks
// that mark the spoken word its highlight colour. Warns when a word-by-word
// look has no word timings to work with. One undo step per change.
#include "Model/EditorEnums.h"

#include <QtWidgets/QWidget>

namespace vantrel {

class ColorWell;
class EditorStore;
class VHint;
class VSegmented;

class CaptionLookPicker : public QWidget {
    Q_OBJECT
public:
    explicit CaptionLookPicker(EditorStore& store, QWidget* parent = nullptr);

    // "Box", "Clean", "Karaoke", "Bold", "Minimal".
    static QString lookName(CaptionLook look);
    // The highlight a look uses when none is stored: "#3dff8a" for bold,
    // "#ffd400" for karaoke; empty for the looks without one.
    static QString defaultHighlight(CaptionLook look);

    VSegmented* looks() const { return looks_; }
    ColorWell* highlightWell() const { return well_; }
    QWidget* highlightRow() const { return highlightRow_; }
    VHint* timingsHint() const { return hint_; }

private:
    void follow();

    EditorStore& store_;
    VSegmented* looks_;
    QWidget* highlightRow_;
    ColorWell* well_;
    VHint* hint_;
};

}  // namespace vantrel
