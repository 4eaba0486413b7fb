#pragma once
// The result of planning an AI edit, before anything is written into the
// project: what to cut, caption, overlay, zoom and speed up, the chapters and
// texts for publishing, and how the plan was made. It lives in memory only;
// applying it (AIEditor::apply) turns it into settings changes and a report.
//
// The planners keep these rules, which applying relies on to find the AI's
// items again on the next run: every overlay id begins "ai-" (the chapter bar
// is exactly "ai-chapters"), every zoom marker id "ai-zoom-", every speed
// range id "ai-speed-"; cuts are sorted by start.
#include "AI/AIEditOptions.h"
#include "AI/AIEditReport.h"
#include "AI/CutRange.h"
#include "Model/OverlayItem.h"
#include "Model/TimedRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct AIEditPlan {
    std::vector<CutRange> cuts;  // applied cuts, merged and sorted by start
    std::vector<CaptionSegment> captions;
    std::vector<OverlayItem> overlays;
    std::vector<ZoomMarker> zooms;
    std::vector<SpeedRange> speedRanges;
    std::vector<AIChapter> chapters;
    std::string title;
    std::string summary;
    std::string description;
    std::vector<std::string> tags;
    int64_t creditsUsed{0};
    std::optional<int64_t> creditsLeft;
    std::vector<CutRange> suggested;  // offered, not applied
    std::vector<std::string> reviewNotes;
    EditMode modeUsed{EditMode::balanced};
    bool usedModel{false};
    int64_t wordCount{0};

    bool operator==(const AIEditPlan&) const = default;
};

}  // namespace vantrel
