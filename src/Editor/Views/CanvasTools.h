#pragma once
// The stage's tool column: select, add a zoom, crop, and (after a divider)
// split at the playhead, on a small outlined card with a hard shadow. The
// squares show the store's modes and change them without undo steps; the
// crop square applies the crop on its second press.
#include "Design/SurfaceFrame.h"

#include <array>

namespace vantrel {

class EditorStore;
class ToolSquare;

class CanvasTools : public SurfaceFrame {
    Q_OBJECT
public:
    enum Square { select, zoom, crop, split };

    explicit CanvasTools(EditorStore& store, QWidget* parent = nullptr);
    ToolSquare& square(Square which) const { return *squares_[which]; }

private:
    void refresh();

    EditorStore& store_;
    std::array<ToolSquare*, 4> squares_{};
};

}  // namespace vantrel
