#pragma once
// The AI edit: word timings of a recording (cached beside it), planning an
// edit on this computer or converting the web service's plan, the pipeline
// that runs a whole planning, applying a plan to the edit settings, restoring
// single cuts and the text that goes under a published video.
//
// Everything here works on values and keeps no state: the editor runs the
// pipeline on a worker thread and applies its result on the main thread.
#include "AI/AIEditCloud.h"
#include "AI/AIEditOptions.h"
#include "AI/AIEditPlan.h"
#include "AI/AIEditReport.h"
#include "AI/Captioner.h"
#include "AI/ScreenMotion.h"
#include "AI/ServerPlan.h"
#include "AI/SpeechSection.h"
#include "Audio/AudioLevels.h"
#include "Model/EditorSettings.h"
#include "Model/Session.h"
#include "Timeline/SmoothedPath.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace vantrel::AIEditor {

// ---- Word timings and screen motion, cached in the recording folder ----

// The word timings of a recording's voice file (Session::voiceURL). They come
// from "transcript.json" when it holds words made from this very voice file;
// otherwise the voice is recognised and the cache rewritten (atomically; a
// failed write is ignored, the words are still returned). `progress` hears
// the stage texts of recognition, and nothing when the cache answers. Throws
// what Captioner::transcribeWords throws; no file is written then.
// Synchronous: run it off the main thread.
std::vector<CaptionWord> words(const Session& session, const Captioner::Progress& progress,
                               const Captioner::Engine& engine = {});

// The screen motion of the recording's screen video, from "screen-motion.json"
// when it reads and was made from this very video, else measured over the
// recording's duration and cached (atomically; a failed write is ignored).
// Nothing when the duration is not positive. Slow the first time.
std::optional<ScreenMotion> screenMotion(const Session& session);

// ---- Planning on this computer ----

// The constants of one edit mode.
struct ModeConstants {
    double silenceMargin;  // seconds of silence kept at each inner side of a cut
    double minSilence;     // shortest silence cut, seconds
    double speedUpAfter;   // shortest quiet-and-busy stretch sped up, seconds; 0: no speed-ups
    double speedUp;        // the speed of those stretches
};
const ModeConstants& constants(EditMode mode);

// Words that make a stretch of speech critical.
const std::unordered_set<std::string>& strongWords();

// The quick clean: silence, filler and retake cuts, speed-ups of busy quiet
// stretches, captions of the words that survive, emphasis zooms and counter
// overlays, as the options ask. Mode auto becomes gameplay for a recording
// with little speech and a mostly moving screen, else balanced.
AIEditPlan localPlan(const std::vector<CaptionWord>& words, const std::optional<AudioLevels>& levels,
                     const std::optional<ScreenMotion>& motion, const VantrelMeta& meta, const EditorSettings& settings,
                     const AIEditOptions& options);

// "critical" for a text holding a strong word, "emphasis" for one with "!",
// "?" or a digit, else "normal".
EmphasisLabel localLabel(const std::string& text);

// Counter overlays where an amount, a percentage or a multiplier is spoken,
// at most perMinute(density) per minute, 2 s apart.
std::vector<OverlayItem> localOverlays(const std::vector<CaptionWord>& words, AIEditOptions::Density density,
                                       double duration);

// Zooms on critical sections (and emphasised ones when `heavy`), clear of the
// user's markers, 1.5 s apart and not starting inside a cut, focused on the
// pointer's median position.
std::vector<ZoomMarker> emphasisZooms(const std::vector<SpeechSection>& sections, const VantrelMeta& meta,
                                      const std::vector<ZoomMarker>& existing, const std::vector<CutRange>& cuts,
                                      bool heavy);

// Speed ranges over the quiet stretches of at least `after` seconds in which
// the user works on screen, with the cuts taken out.
std::vector<SpeedRange> speedUps(const std::vector<CaptionWord>& words, const std::optional<AudioLevels>& levels,
                                 const std::optional<ScreenMotion>& motion, const VantrelMeta& meta,
                                 const std::vector<CutRange>& cuts, double after, double speed);

// The moments the user acted: clicks, then key presses and scrolls.
std::vector<double> activityTimes(const VantrelMeta& meta);

// The silence cuts of a mode: quiet stretches of at least its minimum
// silence, leaving its margin at each inner side; with `keepActive`, moments
// in which the user works on screen are kept.
std::vector<CutRange> silenceCuts(const std::vector<CaptionWord>& words, const std::optional<AudioLevels>& levels,
                                  const std::optional<ScreenMotion>& motion, const VantrelMeta& meta, EditMode mode,
                                  bool keepActive);

// The pointer's median position over [start, end] (x and y each the middle of
// their sorted values), or the centre when no sample lies there.
CursorPosition pointerMedian(const VantrelMeta& meta, double start, double end);

// True when a zoom from `start` to `end` keeps 0.5 s clear of every marker of
// `existing` that the AI did not make.
bool clearOfMarkers(const std::vector<ZoomMarker>& existing, double start, double end);

// ---- The web service's plan ----

// The service's plan as an edit plan: its sure cuts with the on-device
// silence cuts, its unsure ones as suggestions, speed-ups, captions of its
// words, and its overlays, zooms and chapters (with a chapter bar). The plan
// is sanitised for the recording first (ServerPlan::sanitized).
AIEditPlan build(const ServerPlan& plan, EditMode mode, const std::optional<AudioLevels>& levels,
                 const std::optional<ScreenMotion>& motion, const VantrelMeta& meta, const EditorSettings& settings,
                 const AIEditOptions& options);

// The service's reason text as a cut reason ("repeat" is "repeated"; a text
// naming no reason is "mistake").
CutRange::Reason reasonFor(const std::string& text);

// ---- The pipeline ----

struct PlanServices {
    AIEditCloud* cloud = nullptr;  // the web service; none: always plan on this computer
    Captioner::Engine speech;      // how words are recognised when they are not cached
};

// One whole planning run: measures the recording's loudness and screen motion
// (cached), gets its word timings (cached) and plans on this computer, or
// through the web service when the options ask for the model, the account is
// signed in and the recording has sound. `progress` hears short stage texts
// from this thread. Throws the service's failures and, when no plan can be
// made without words, the speech recogniser's. Changes no settings.
// Synchronous and slow: run it off the main thread.
AIEditPlan plan(const Session& session, const EditorSettings& settings, const AIEditOptions& options,
                const Captioner::Progress& progress, const PlanServices& services = {});

// The body of the service's "plan" step.
Json planRequestBody(const AIEditCloud::Job& job, const std::vector<HeardLine>& lines,
                     const std::vector<CaptionWord>& words, const std::vector<Json>& screen, const VantrelMeta& meta,
                     EditMode mode, const AIEditOptions& options, const std::optional<AudioLevels>& levels);

// ---- Applying, clearing and single cuts ----

// Writes a plan into the settings and returns its report. What the previous
// AI edit added is taken out first: overlays, zoom markers and speed ranges by
// their id prefixes, removed ranges and cut points through `previous`, so
// items the user made stay. Clearing an edit is applying an empty plan with
// the captions option off. Touches nothing else; never fails.
AIEditReport apply(const AIEditPlan& plan, const AIEditOptions& options, EditorSettings& settings,
                   const std::optional<AIEditReport>& previous, double duration);

// The empty plan that clears an AI edit when applied.
AIEditPlan emptyPlan();

// Puts a cut's footage back (`restored`) or cuts it again, keeping the report's
// list of restored cuts and added cut points in step.
void setCut(const CutRange& cut, bool restored, EditorSettings& settings, AIEditReport& report);

// The text for under a published video: title, description, chapters with
// their times in the finished video, tags as hashtags.
std::string youtubeText(const AIEditReport& report, const EditorSettings& settings, double duration);

}  // namespace vantrel::AIEditor
