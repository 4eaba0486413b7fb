/*
 * Builds ordered lists of scenes, each with a name, a size, a step that prepares the state and a
 * function that makes the view. Building a list changes nothing in the editor or recorder; that
 * happens when the steps are called. The steps share one EditorStore and the global RecorderStore,
 * and many set only what differs from the scene before, so they need to run in list order. The
 * closures keep a pointer or reference to the store, which must outlive the lists.
 */
#include "Snapshot/SnapshotScenes.h"

#include "Editor/Store/EditorStore.h"
#include "Editor/Store/EditorTool.h"
#include "Recording/RecorderStore.h"
#include "Snapshot/AISnapshots.h"
#include "Snapshot/SnapshotText.h"
#include "Snapshot/SnapshotViews.h"

#include <QtWidgets/QWidget>

namespace vantrel::SnapshotScenes {

namespace {

constexpr QSize kEditor{1512, 945};
constexpr QSize kHome{1180, 760};
constexpr QSize kSettings{640, 600};
constexpr QSize kToolbar{760, 70};

// Returns a maker instead of a widget, so the view can be built after its scene's step has run.
// The captured reference means the caller's store, not the parameter, and stays valid after the
// return.
auto classic(EditorStore& store) {
    return [&store] { return SnapshotViews::classicEditor(store); };
}
auto studioView(EditorStore& store) {
    return [&store] { return SnapshotViews::studioEditor(store); };
}
std::unique_ptr<QWidget> homeView() { return SnapshotViews::home(); }
std::unique_ptr<QWidget> settingsView() { return SnapshotViews::settings(); }
std::unique_ptr<QWidget> toolbarView() { return SnapshotViews::recordingToolbar(); }

// Without markers this gives nullopt, so a scene that wants a selected marker passes on an empty
// selection instead of reading the front of an empty list.
std::optional<std::string> firstMarker(const EditorStore& store) {
    const auto& markers = store.settings().zoomMarkers;
    if (markers.empty()) return std::nullopt;
    return markers.front().id;
}

void setPaused(bool paused) { RecorderStore::shared().setIsPaused(paused); }

// Split at 4.5 and 7.0 s, cut the clip between, caption at 2 s and pick music.
void cutAndCaption(EditorStore& store) {
    // The scene before this one in the list switches zoom adding on, so it is switched off first.
    store.setAddingZoom(false);
    store.setTool(EditorTool::captions);
    store.setSelectedMarkerID(std::nullopt);
    store.seek(4.5);
    store.splitAtPlayhead();
    store.seek(7.0);
    store.splitAtPlayhead();
    // On an uncut recording longer than 7 s the two splits leave 0 to 4.5, 4.5 to 7.0 and 7.0 to
    // the end, so index 1 is the middle clip. The list is read only now because the splits change
    // it.
    const auto segments = store.segments();
    if (segments.size() >= 2) store.selectSegment(segments[1]);
    store.cutSelectedSegment();
    store.seek(2.0);
    store.addCaptionAtPlayhead();
    const auto& captions = store.settings().captions;
    const std::string id = captions.empty() ? std::string() : captions.front().id;
    // settings() is only read here: the text is changed in a copy, which goes back whole through
    // setSettings.
    EditorSettings copy = store.settings();
    for (auto& c : copy.captions)
        if (c.id == id) c.text = "Pick main, hit Deploy";
    store.setSettings(std::move(copy));
    store.pickMusic(MusicTrack::lofiTap);
    // 3.55 s lies before the cut at 4.5, so removing the clip does not shift this moment.
    store.seek(3.55);
}

}  // namespace

// The order of the scenes is part of their setup: modes opened by one step are often closed by the
// next, and edits to the settings carry over. When adding or moving a scene, check what its
// neighbours leave behind.
std::vector<Scene> all(EditorStore& store) {
    EditorStore* s = &store;
    std::vector<Scene> scenes;
    scenes.push_back({"home", kHome, [] {}, homeView});
    const auto tools = allCases<EditorTool>();
    for (size_t i = 0; i < tools.size(); ++i) {
        const EditorTool tool = tools[i];
        // Numbers start at 1 and are padded to two digits, so the first name begins "editor-01-"
        // and the files sort in the order of the tools. The tool is captured by value because the
        // loop variable is gone when the step runs.
        scenes.push_back({SnapshotText::format("editor-%02d-", int(i + 1)) + std::string(rawValue(tool)), kEditor,
                          [s, tool] {
                              s->setTool(tool);
                              s->setSelectedMarkerID(std::nullopt);
                              s->setSelectedSegment(std::nullopt);
                          },
                          classic(store)});
    }
    scenes.push_back({"editor-zoom-selected", kEditor,
                      [s] {
                          s->setTool(EditorTool::zoom);
                          s->setSelectedMarkerID(firstMarker(*s));
                      },
                      classic(store)});
    scenes.push_back({"editor-add-zoom-mode", kEditor,
                      [s] {
                          s->setSelectedMarkerID(std::nullopt);
                          // This toggles, so it counts on zoom adding being off beforehand. The
                          // tool is still the one set by the previous scene.
                          s->toggleAddingZoom();
                      },
                      classic(store)});
    scenes.push_back({"editor-cut-clip-and-captions", kEditor, [s] { cutAndCaption(*s); }, classic(store)});
    scenes.push_back({"editor-styled-wallpaper-frame", kEditor,
                      [s] {
                          s->setTool(EditorTool::background);
                          s->applyWallpaper(WallpaperID::aurora);
                          // No later step in these lists puts the frame, pattern or padding back,
                          // so the scenes that follow inherit them unless the caller resets the
                          // store.
                          s->edit([](EditorSettings& e) {
                              e.windowFrame = WindowFrame::macosDark;
                              e.backgroundPattern = PatternKind::dots;
                              e.padding = 10;
                          });
                          // No other step moves the playhead until the first studio scene seeks to
                          // 3.55.
                          s->seek(0.6);
                      },
                      classic(store)});
    scenes.push_back({"editor-crop-mode", kEditor,
                      [s] {
                          s->setTool(EditorTool::frame);
                          s->startCrop();
                          s->setCropRect(CropRect{0.15, 0.1, 0.6, 0.7});
                      },
                      classic(store)});
    scenes.push_back({"editor-vertical-follow", kEditor,
                      [s] {
                          // Ends the crop mode that the scene before opened.
                          s->setCropping(false);
                          s->setTool(EditorTool::frame);
                          s->edit([](EditorSettings& e) {
                              e.aspectRatio = AspectRatio::vertical;
                              e.cursorFollow = true;
                          });
                      },
                      classic(store)});
    scenes.push_back({"editor-shortcuts", kEditor,
                      [s] {
                          // Undoes the aspect ratio and cursor following of the vertical scene,
                          // which would otherwise last into the later pictures.
                          s->edit([](EditorSettings& e) {
                              e.aspectRatio = AspectRatio::auto_;
                              e.cursorFollow = false;
                          });
                          s->setShowShortcuts(true);
                      },
                      classic(store)});
    // The settings view takes nothing from this store; the step closes the shortcuts opened just
    // before.
    scenes.push_back({"settings", kSettings, [s] { s->setShowShortcuts(false); }, settingsView});
    scenes.push_back({"recording-toolbar", kToolbar, [] {}, toolbarView, true});
    // The pause is set on the shared recorder and lasts beyond this list; the toolbar scene in
    // themed() lifts it.
    scenes.push_back({"recording-toolbar-paused", kToolbar, [] { setPaused(true); }, toolbarView, true});
    return scenes;
}

// Pairs each scene with the preset it is meant for. Nothing here applies the preset, so the caller
// has to do that before the view is made.
std::vector<std::pair<Theme::Preset, Scene>> themed(EditorStore& store) {
    EditorStore* s = &store;
    // Both editor scenes get a copy of this step, so neither depends on the other having run.
    auto zoomTool = [s] {
        s->setTool(EditorTool::zoom);
        s->setShowShortcuts(false);
    };
    using P = Theme::Preset;
    return {
        {P::violet, {"theme-violet", kEditor, zoomTool, classic(store)}},
        {P::vezarDark, {"theme-vezarDark", kEditor, zoomTool, classic(store)}},
        {P::violet, {"theme-violet-home", kHome, [] {}, homeView}},
        {P::violet, {"theme-violet-recording-toolbar", kToolbar, [] { setPaused(false); }, toolbarView, true}},
    };
}

std::vector<Scene> studio(EditorStore& store) {
    EditorStore* s = &store;
    // One maker is copied into all the scenes, and each call asks for a new view.
    auto view = studioView(store);
    return {
        {"studio-01-style", kEditor,
         [s] {
             // Clears the modes and selections that earlier lists can leave behind and fixes the
             // playhead, so the studio scenes start from a known state. The later steps build on
             // this one.
             s->setShowShortcuts(false);
             s->setCropping(false);
             s->setAddingZoom(false);
             s->setSelectedSegment(std::nullopt);
             s->setSelectedMarkerID(std::nullopt);
             s->setTool(EditorTool::background);
             s->seek(3.55);
         },
         view},
        {"studio-02-motion-zoom-selected", kEditor,
         [s] {
             s->setTool(EditorTool::zoom);
             s->setSelectedMarkerID(firstMarker(*s));
         },
         view},
        {"studio-03-finish", kEditor,
         [s] {
             s->setSelectedMarkerID(std::nullopt);
             s->setTool(EditorTool::captions);
         },
         view},
        {"studio-04-add-zoom", kEditor,
         [s] {
             s->setTool(EditorTool::zoom);
             // Toggling switches zoom adding on only because the first studio step switched it off
             // and the two between leave it alone.
             s->toggleAddingZoom();
         },
         view},
        {"studio-05-crop", kEditor,
         [s] {
             // Zoom adding is still on from the scene before and must end before the crop starts.
             s->setAddingZoom(false);
             s->startCrop();
             s->setCropRect(CropRect{0.15, 0.1, 0.6, 0.7});
         },
         view},
        {"studio-06-clip-selected", kEditor,
         [s] {
             s->setCropping(false);
             s->setTool(EditorTool::export_);
             const auto segments = s->segments();
             // The check is needed because front() on an empty list is undefined.
             if (!segments.empty()) s->selectSegment(segments.front());
             s->setTimelineZoom(1.6);
         },
         view},
        {"studio-07-shortcuts", kEditor,
         [s] {
             s->setSelectedSegment(std::nullopt);
             // Takes back the 1.6 of the previous scene, so the timeline returns to its normal
             // scale for the pictures that follow.
             s->setTimelineZoom(1.0);
             s->setShowShortcuts(true);
         },
         view},
    };
}

// The numbers in the names are not the running order: "ai-05-settings" comes last, after
// "ai-07-studio-transcript".
std::vector<Scene> ai(EditorStore& store) {
    EditorStore* s = &store;
    return {
        {"ai-01-classic-panel", kEditor,
         [s] {
             // The last studio scene leaves the shortcuts open, so they are closed here.
             s->setShowShortcuts(false);
             s->setSelectedSegment(std::nullopt);
             s->setTool(EditorTool::ai);
             s->seek(3.0);
         },
         classic(store)},
        {"ai-02-studio-checklist", kEditor,
         [s] {
             s->setTool(EditorTool::ai);
             s->seek(9.2);
         },
         studioView(store)},
        {"ai-03-overlays-selected", kEditor,
         [s] {
             for (const auto& o : s->settings().overlays)
                 if (o.kind == OverlayKind::checklist) {
                     // Only the first checklist is selected; without one the selection stays as it
                     // was. Leaving the loop at once also avoids walking on through a list that
                     // the call might have changed.
                     s->selectOverlay(o.id);
                     break;
                 }
         },
         classic(store)},
        {"ai-04-studio-overlays", kEditor, [s] { s->setTool(EditorTool::overlays); }, studioView(store)},
        {"ai-06-transcript", kEditor,
         [s] {
             // The words go in before any are selected, since 27 and 29 refer to positions in this
             // script; a changed script may need other numbers. The studio transcript scene sets
             // only the tool and relies on the words loaded here.
             s->setTranscriptWords(AISnapshots::scriptedWords());
             s->setTranscriptSelection(std::nullopt);
             s->setTool(EditorTool::transcript);
             s->selectWord(27, false);
             s->selectWord(29, true);
         },
         classic(store)},
        {"ai-07-studio-transcript", kEditor, [s] { s->setTool(EditorTool::transcript); }, studioView(store)},
        {"ai-05-settings", QSize(640, 900), [] {}, settingsView},
    };
}

}  // namespace vantrel::SnapshotScenes
