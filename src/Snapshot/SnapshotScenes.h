#pragma once
// The states the application's windows are pictured in. Each scene puts the
// stores into its state and names the view to draw; the scenes of one list run
// in order on one editor store, each starting from what the previous left.
#include "Design/Theme.h"

#include <QtCore/QSize>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace vantrel {

class EditorStore;

namespace SnapshotScenes {

struct Scene {
    std::string name;  // file stem of the picture
    QSize size;        // points
    std::function<void()> prepare;
    // The view to draw.
    std::function<std::unique_ptr<QWidget>()> view;
    // Drawn larger when the view needs more room than `size` (the recording
    // toolbar, whose window always takes its content's size).
    bool growToFit = false;
};

// Home, every editor tool, the editing states, settings and the recording
// toolbar: 22 scenes.
std::vector<Scene> all(EditorStore& store);
// Four scenes, each with the theme to apply before it.
std::vector<std::pair<Theme::Preset, Scene>> themed(EditorStore& store);
// The Studio editor in seven states.
std::vector<Scene> studio(EditorStore& store);
// The AI edit's panels and transcript, after the canned plan: seven scenes.
std::vector<Scene> ai(EditorStore& store);

}  // namespace SnapshotScenes
}  // namespace vantrel
