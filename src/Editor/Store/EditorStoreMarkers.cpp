// Zoom markers: placing and aiming them with clicks on the preview, the
// automatic markers, the amount slider and timeline drags.
#include "Editor/Store/EditorStore.h"
#include "Model/Uuid.h"
#include "Timeline/AutoZoom.h"
#include "Timeline/MarkedZoom.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

void sortByTime(std::vector<ZoomMarker>& markers) {
    std::stable_sort(markers.begin(), markers.end(),
                     [](const ZoomMarker& a, const ZoomMarker& b) { return a.time < b.time; });
}

bool isAuto(const ZoomMarker& m) { return m.id.starts_with("auto-"); }

}  // namespace

ZoomMarker* EditorStore::findMarker(EditorSettings& s, const std::string& id) {
    auto it = std::find_if(s.zoomMarkers.begin(), s.zoomMarkers.end(), [&](const ZoomMarker& m) { return m.id == id; });
    return it == s.zoomMarkers.end() ? nullptr : &*it;
}

std::vector<ZoomMarker> EditorStore::autoZoomMarkers(const VantrelMeta& m) {
    static const std::vector<double> none;
    return generateAutoZoomMarkers(m.clickTimestamps, m.clickPositions, m.keyTimestamps ? *m.keyTimestamps : none,
                                   m.scrollTimestamps ? *m.scrollTimestamps : none, m.cursorPositions, m.duration, 1.5);
}

void EditorStore::toggleAddingZoom() {
    setAimingIndex(std::nullopt);
    setCropping(false);
    setAddingZoom(!addingZoom_);
    if (addingZoom_) setTool(EditorTool::zoom);
}

void EditorStore::previewClick(double x, double y) {
    if (addingZoom_) {
        ZoomMarker marker = placedZoomMarker(newUuidString(), currentTime_, x, y, duration());
        const std::string id = marker.id;
        edit([&](EditorSettings& s) {
            s.zoomMarkers.push_back(std::move(marker));
            sortByTime(s.zoomMarkers);
        });
        setAddingZoom(false);
        setSelectedMarkerID(id);
        return;
    }
    const auto& markers = settings_.zoomMarkers;
    if (aimingIndex_ && *aimingIndex_ >= 0 && *aimingIndex_ < int(markers.size())) {
        const int i = *aimingIndex_;
        edit([&](EditorSettings& s) {
            s.zoomMarkers[size_t(i)].x = x;
            s.zoomMarkers[size_t(i)].y = y;
        });
        if (i + 1 < int(settings_.zoomMarkers.size())) {
            setAimingIndex(i + 1);
            seek(settings_.zoomMarkers[size_t(i + 1)].time + 0.2);
        } else {
            setAimingIndex(std::nullopt);
        }
        return;
    }
    const double t = currentTime_;
    auto it = std::find_if(markers.begin(), markers.end(),
                           [t](const ZoomMarker& m) { return m.time <= t && t <= m.time + m.duration; });
    if (it == markers.end()) return;
    const size_t index = size_t(it - markers.begin());
    edit([&](EditorSettings& s) {
        s.zoomMarkers[index].x = x;
        s.zoomMarkers[index].y = y;
    });
}

void EditorStore::toggleAim(int index) {
    if (aimingIndex_ == index) return setAimingIndex(std::nullopt);
    setAddingZoom(false);
    setAimingIndex(index);
    if (index >= 0 && index < int(settings_.zoomMarkers.size())) seek(settings_.zoomMarkers[size_t(index)].time + 0.2);
}

void EditorStore::toggleAutoZoom() {
    edit([&](EditorSettings& s) {
        std::erase_if(s.zoomMarkers, isAuto);
        s.autoZoomEnabled = !s.autoZoomEnabled;
        if (s.autoZoomEnabled) {
            auto generated = autoZoomMarkers(session_.meta);
            // As in a fresh edit, the automatic zooms are cut back around
            // each zoom mark's marker, where it now lies.
            giveWayToMarkedZooms(generated, s.zoomMarkers);
            s.zoomMarkers.insert(s.zoomMarkers.end(), generated.begin(), generated.end());
            sortByTime(s.zoomMarkers);
        }
    });
}

void EditorStore::removeMarker(std::string id) {
    edit([&](EditorSettings& s) { std::erase_if(s.zoomMarkers, [&](const ZoomMarker& m) { return m.id == id; }); });
    if (selectedMarkerID_ == id) setSelectedMarkerID(std::nullopt);
    setAimingIndex(std::nullopt);
}

void EditorStore::setMarkerAmount(std::string id, double percent) {
    // An amount of -100 % or less (zero or negative) would shrink the video to
    // nothing or turn it over; it becomes 1, the smallest amount the
    // renderer draws (no zoom).
    double amount = 1 + percent / 100;
    if (!(amount > 0)) amount = 1;
    editLive([&](EditorSettings& s) {
        if (auto* m = findMarker(s, id)) m->amount = amount;
    });
}

void EditorStore::dragMarker(std::string id, MarkerDrag kind, const ZoomMarker& initial, double delta) {
    if (!std::isfinite(delta)) return;
    editLive([&](EditorSettings& s) {
        ZoomMarker* marker = findMarker(s, id);
        if (!marker) return;
        const ZoomMarker* before = nullptr;
        const ZoomMarker* after = nullptr;
        for (const auto& o : s.zoomMarkers) {
            if (o.id == id) continue;
            if (o.time < initial.time) {
                if (!before || o.time > before->time) before = &o;
            } else if (!after || o.time < after->time) {
                after = &o;
            }
        }
        // Placing may overlap a marker with its neighbour. The bounds always
        // hold the span the drag started from, so a press without movement
        // leaves such a marker where it is and a drag can only pull it out of
        // the overlap, never push it deeper.
        const double lo = std::min(before ? before->time + before->duration + 0.05 : 0.0, initial.time);
        const double hi = std::max(after ? after->time - 0.05 : duration(), initial.time + initial.duration);
        if (delta == 0) {
            // Back where the drag began (a marker from a file may be shorter
            // than the 0.3 s a resize keeps).
            marker->time = initial.time;
            marker->duration = initial.duration;
            return;
        }
        switch (kind) {
            case MarkerDrag::move:
                marker->time = std::max(lo, std::min(initial.time + delta, hi - marker->duration));
                break;
            case MarkerDrag::resizeStart: {
                const double end = initial.time + initial.duration;
                marker->time = std::max(lo, std::min(initial.time + delta, end - 0.3));
                marker->duration = end - marker->time;
                break;
            }
            case MarkerDrag::resizeEnd:
                marker->duration = std::max(0.3, std::min(initial.duration + delta, hi - marker->time));
                break;
        }
    });
}

}  // namespace vantrel
