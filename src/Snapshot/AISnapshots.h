#pragma once
// Snapshot mode's AI parts, which exercise the AI edit without a microphone, a
// speech recogniser or the web service: a scripted transcript (a false start,
// a filler, a "40%" figure and a short stumble), a canned answer of the web
// service's plan step, the checks of the AI engines on them, contact sheets of
// every overlay template and caption look, and the canned plan and transcript
// editing driven through an open editor.
#include "AI/AIEditOptions.h"
#include "AI/AIEditPlan.h"
#include "Model/EditorSettings.h"
#include "Model/Session.h"
#include "Model/VantrelMeta.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantrel {

class EditorStore;
class VantrelAccount;

namespace AISnapshots {

// The scripted transcript: 35 words in five phrases, made afresh on each call.
std::vector<CaptionWord> scriptedWords();

// The canned answer of the web service's plan step, as the service sends it.
std::string cannedPlan();
// That answer decoded and turned into an edit plan (mode balanced, no levels
// or motion). Throws when the text does not decode.
AIEditPlan cannedBuild(const VantrelMeta& meta, const EditorSettings& settings, const AIEditOptions& options);

// The options the checks use: the defaults, and three variants that differ
// in one field each.
AIEditOptions defaultOptions();
AIEditOptions quickCleanOptions();  // useModel off
AIEditOptions cannedOptions();      // removeSilences off
AIEditOptions undoOptions();        // captions off

// The AI engines against the fixtures; one text per failed check, in order.
// Credits are reckoned at the account's seconds per credit.
std::vector<std::string> checkEngine(const VantrelMeta& meta, const VantrelAccount& account);

// What `creditsFor` charges for a few lengths, against the formula at
// `secondsPerCredit` and the figures at 300 seconds a credit; one text per
// length where they disagree.
std::vector<std::string> checkCredits(double secondsPerCredit, const std::function<int64_t(double)>& creditsFor);

// Contact sheets of every overlay template in the three themes, the caption
// looks and a checklist ticking, over a real frame of the recording; one
// text per sheet that could not be made.
std::vector<std::string> renderSheets(const Session& session);

// Applies the canned plan through the editor's own plan application (one
// undo step, with its report). False, changing nothing, when it cannot be built.
bool applyCanned(EditorStore& store);

// Selects, cuts, re-selects and restores words of the scripted transcript
// through the editor; one text per failed check.
std::vector<std::string> checkTranscript(EditorStore& store);

}  // namespace AISnapshots
}  // namespace vantrel
