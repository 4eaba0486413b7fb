#pragma once
// The music tool: one background track (or none) from three groups, the
// music, microphone and system-audio volumes, and voice levelling, ducking
// and transition sounds. Controls with nothing to act on are hidden.
#include "Model/EditorEnums.h"

#include <QtWidgets/QWidget>

#include <map>

namespace vantrel {

class DetailTile;
class EditorStore;
class VSliderRow;
class VToggleButton;

class MusicPanel : public QWidget {
    Q_OBJECT
public:
    explicit MusicPanel(EditorStore& store, QWidget* parent = nullptr);

    // A volume as the rows show it: value × 100, rounded (halves away from zero), "%".
    static QString volumeText(double value);

    // The tile of a track; `MusicTrack::none` is the "No music" tile.
    DetailTile* tile(MusicTrack track) const { return tiles_.at(track); }
    VSliderRow* musicVolume() const { return musicVolume_; }
    VSliderRow* micVolume() const { return micVolume_; }
    VSliderRow* systemVolume() const { return systemVolume_; }
    VToggleButton* levelToggle() const { return level_; }
    VToggleButton* duckToggle() const { return duck_; }
    VToggleButton* transitionToggle() const { return transitions_; }

private:
    void follow();

    EditorStore& store_;
    std::map<MusicTrack, DetailTile*> tiles_;
    VSliderRow* musicVolume_;
    VSliderRow* micVolume_ = nullptr;
    VSliderRow* systemVolume_ = nullptr;
    VToggleButton* level_;
    VToggleButton* duck_;
    VToggleButton* transitions_;
};

}  // namespace vantrel
