// Captions typed by hand and timed overlays.
#include "Editor/Store/EditorStore.h"
#include "Editor/Store/MainThread.h"
#include "Model/Uuid.h"
#include "Timeline/SmoothedPath.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <variant>

namespace vantrel {

namespace {

// The sort is stable, so captions with equal start times keep their order and one just appended
// lands after those already there.
void sortByStart(std::vector<CaptionSegment>& captions) {
    std::stable_sort(captions.begin(), captions.end(),
                     [](const CaptionSegment& a, const CaptionSegment& b) { return a.startTime < b.startTime; });
}

}  // namespace

void EditorStore::addCaptionAtPlayhead() {
    const double t = currentTime_;
    // A new caption lasts three seconds unless the recording ends sooner: with a duration of 10
    // and the playhead at 8.5 it spans 8.5 to 10.
    CaptionSegment caption{newUuidString(), t, std::min(t + 3, duration()), "Caption", std::nullopt};
    edit([&](EditorSettings& s) {
        s.captions.push_back(std::move(caption));
        sortByStart(s.captions);
    });
}

void EditorStore::removeCaption(std::string id) {
    edit([&](EditorSettings& s) { std::erase_if(s.captions, [&](const CaptionSegment& c) { return c.id == id; }); });
}

void EditorStore::addOverlay(OverlayKind kind) {
    const double t = currentTime_, d = duration();
    OverlayItem item = sample(kind);
    item.startTime = t;
    // A chapter bar runs to the end of the recording.
    item.endTime = kind == OverlayKind::chapterBar ? d : std::min(t + 4, d);
    if (usesPoint(kind)) {
        // Kinds tied to a point start at the cursor's recorded position; when none is found for
        // this time, the sample's own x and y stay.
        if (auto p = cursorAtTime(t, session_.meta.cursorPositions)) {
            item.x = p->x;
            item.y = p->y;
        }
    }
    // The id is copied first because the edit below moves the item away, and the selection still
    // needs it.
    const std::string id = item.id;
    edit([&](EditorSettings& s) { s.overlays.push_back(std::move(item)); });
    setSelectedOverlayID(id);
    setTool(EditorTool::overlays);
}

// The callback gets a reference into the overlay vector, valid only during the call. An unknown id
// changes no overlay.
void EditorStore::updateOverlay(std::string id, const std::function<void(OverlayItem&)>& change) {
    edit([&](EditorSettings& s) {
        auto it = std::find_if(s.overlays.begin(), s.overlays.end(), [&](const OverlayItem& o) { return o.id == id; });
        if (it != s.overlays.end()) change(*it);
    });
}

void EditorStore::removeOverlay(std::string id) {
    edit([&](EditorSettings& s) { std::erase_if(s.overlays, [&](const OverlayItem& o) { return o.id == id; }); });
    if (selectedOverlayID_ == id) setSelectedOverlayID(std::nullopt);
}

void EditorStore::selectOverlay(std::string id) {
    setSelectedOverlayID(id);
    setTool(EditorTool::overlays);
    const auto& overlays = settings_.overlays;
    auto it = std::find_if(overlays.begin(), overlays.end(), [&](const OverlayItem& o) { return o.id == id; });
    if (it == overlays.end()) return;
    // Seeks inside the overlay, to its middle but at most 1.2 s in: one from 10 to 14 gives 11.2.
    // The outer limit stays 0.05 s before the end, so one from 10 to 10.06 gives 10.01 rather than
    // its middle, 10.03.
    seek(std::min(it->startTime + std::min((it->endTime - it->startTime) / 2, 1.2), it->endTime - 0.05));
}

// ---- automatic captions ----------------------------------------------------------------

void EditorStore::autoCaption() {
    if (captioning_) return;
    assign(captioning_, true, &EditorStore::captioningChanged);
    assign(captionProgress_, std::string("Starting\u2026"), &EditorStore::captionProgressChanged);

    // Every outcome ends here. Clearing the flag makes stage messages that arrive later be
    // ignored, so they can't overwrite the final text.
    auto finish = [this](CaptionService::Result result) {
        assign(captioning_, false, &EditorStore::captioningChanged);
        if (auto* failure = std::get_if<VantrelError>(&result)) {
            assign(captionProgress_, failure->message(), &EditorStore::captionProgressChanged);
            return;
        }
        auto& segments = std::get<std::vector<CaptionSegment>>(result);
        if (segments.empty()) {
            assign(captionProgress_, std::string("No speech found."), &EditorStore::captionProgressChanged);
            return;
        }
        // Added to what is there, as one undo step; nothing is replaced.
        edit([&](EditorSettings& s) {
            s.captions.insert(s.captions.end(), segments.begin(), segments.end());
            // Sorting after the append puts new captions among the old ones by time; at equal
            // starts the existing caption comes first.
            sortByStart(s.captions);
        });
        assign(captionProgress_, std::string(), &EditorStore::captionProgressChanged);
    };
    if (!services_.captioner) {
        finish(VantrelError(70, "Speech recognition isn't available right now."));
        return;
    }
    // The callbacks may outlive the store. The pointer turns null when the store is destroyed, and
    // it must be checked before finish is called, since finish holds a plain this.
    QPointer<EditorStore> self(this);
    services_.captioner->transcribe(
        session_.voiceURL(), duration(),
        [self](const std::string& stage) {
            postToMain([self, stage] {
                if (self && self->captioning_)
                    self->assign(self->captionProgress_, stage, &EditorStore::captionProgressChanged);
            });
        },
        [self, finish](CaptionService::Result result) {
            postToMain([self, finish, result = std::move(result)]() mutable {
                if (self) finish(std::move(result));
            });
        });
}

}  // namespace vantrel
