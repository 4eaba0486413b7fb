#pragma once
// The label inside an option tile (a display row, a theme tile): drawn in the
// tile's current foreground, and told whether the tile is on.
#include "Design/VOption.h"

namespace vantrel {

struct TileLabelState {
    Tokens tokens;
    bool selected = false;
    QColor foreground;
};

// The state of the tile `label` sits in (the label is the tile's child).
inline TileLabelState tileLabelState(const QWidget* label) {
    TileLabelState s{tokensFor(label), false, {}};
    const auto* tile = qobject_cast<const VOptionTile*>(label->parentWidget());
    s.selected = tile && tile->isOn();
    s.foreground = tile ? tile->colors().foreground : s.tokens.ink;
    return s;
}

}  // namespace vantrel
