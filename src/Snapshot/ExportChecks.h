#pragma once
// The export step's parts, for the run and for tests that give them their
// own recordings, plans and deadlines.
#include "Editor/Playback/PreviewComposition.h"
#include "Model/EditorSettings.h"
#include "Model/Session.h"
#include "Timeline/SmoothedPath.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace vantrel::SnapshotHarness {

// A busy edit of the recording: a cut, a speed ramp, faster playback, a
// caption, a checklist overlay, music, click and transition sounds, at 720p.
EditorSettings exportSettings(const VantrelMeta& meta);

// How the player lays the edit out in time (PreviewComposition::build).
using PlanMaker = std::function<std::optional<PreviewComposition::Plan>(
    const std::vector<OutputClock::Piece>& pieces, double trackEnd, double sourceDuration, double offset)>;

// The editor's playback plan of `settings` must last as long as the output
// clock, keep the voice, and show at sample moments the source frames the
// clock maps there.
void checkPreviewComposition(const EditorSettings& settings, const Session& session,
                             const PlanMaker& makePlan = PreviewComposition::build);

// One export through an Exporter, waited for on the main thread's loop for at
// most `deadline` seconds. Returns the seconds it took, or nothing after a
// failure it has counted. An export past its deadline is cancelled and waited
// for a little longer, so it writes nothing into the steps that follow.
std::optional<double> exportRecording(const EditorSettings& settings, const Session& session,
                                      const std::optional<SmoothedPath>& smoothed, const std::filesystem::path& to,
                                      double deadline = 180);

}  // namespace vantrel::SnapshotHarness
