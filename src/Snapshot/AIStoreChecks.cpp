// The AI edit and transcript editing driven through an open editor, as its
// panels drive them.
#include "Editor/Store/EditorStore.h"
#include "Snapshot/AISnapshots.h"
#include "Snapshot/SnapshotHarness.h"
#include "Snapshot/SnapshotText.h"

#include <algorithm>
#include <any>

namespace vantrel::AISnapshots {

// The plan is built before the store is touched, which is why a failed build leaves the editor as
// it was.
bool applyCanned(EditorStore& store) {
    const AIEditOptions options = cannedOptions();
    AIEditPlan plan;
    try {
        plan = cannedBuild(store.session().meta, store.settings(), options);
    } catch (const std::exception&) {
        return false;
    }
    // No service charged for this plan, so the credit figures are set by hand.
    plan.creditsUsed = 1;
    plan.creditsLeft = 19;
    store.setAIOptions(Json(options));
    // The plan travels as std::any, so the receiver has to unpack it as exactly AIEditPlan; a cast
    // to another type fails.
    store.applyAIPlan(std::any(plan), Json(options), std::nullopt);
    return true;
}

// The steps build on each other: select words 27 to 29, cut them, select a word inside the cut,
// restore. A wrong start state or a wrong selection returns at once, since the later checks would
// then mean nothing.
std::vector<std::string> checkTranscript(EditorStore& store) {
    std::vector<std::string> failures;
    const auto words = scriptedWords();
    store.setTranscriptWords(words);
    // Clears a selection left from earlier, so that word 27 starts a new one.
    store.setTranscriptSelection(std::nullopt);
    // The store may already hold cuts, for instance from the canned plan, so later counts are
    // compared with this one and not with zero.
    const size_t before = store.settings().removedRanges.size();
    if (store.wordIsCut(27) || store.wordIsCut(30)) return {"transcript test words are already cut"};
    // The canned plan leaves an undo step of its own behind, so only the
    // depth tells whether the cut and the restore each left theirs.
    const int depthBefore = store.undoDepth();

    store.selectWord(27, false);
    // The flag extends the selection from word 27 instead of starting again at 29.
    store.selectWord(29, true);
    const auto selection = store.transcriptSelection();
    if (selection != EditorStore::WordRange{27, 29})
        return {"transcript selection wrong: " +
                (selection ? std::to_string(selection->first) + "..." + std::to_string(selection->second)
                           : std::string("none"))};

    store.cutSelectedWords();
    std::optional<TimeRange> found;
    // The cut has to cover 9.6 to 10.32 s, with 0.05 s of slack at either end: a start of 9.65 or
    // less and an end of 10.27 or more will do.
    for (const TimeRange& r : store.settings().removedRanges)
        if (r.start <= words[27].start + 0.05 && r.end >= words[29].end - 0.05) {
            found = r;
            break;
        }
    SnapshotHarness::log("transcript: cut words 27–29 (" + words[27].text + " → " + words[29].text + ") → " +
                         (found ? SnapshotText::format("%.2f–%.2f", found->start, found->end) : "no range") + ", " +
                         std::to_string(store.cutWordCount()) + " words read as cut, clips " +
                         std::to_string(store.segments().size()));
    if (!found || store.settings().removedRanges.size() != before + 1) failures.push_back("transcript cut didn't land");
    // Word 28 lies in the middle of the cut, while 26 and 30 are the neighbours that must stay.
    if (!store.wordIsCut(28) || store.wordIsCut(30) || store.wordIsCut(26))
        failures.push_back("transcript cut marks the wrong words");
    if (store.transcriptSelection()) failures.push_back("transcript selection should clear after a cut");

    // Only the middle word is picked, yet the restore below must take away the whole cut.
    store.selectWord(28, false);
    bool offersRestore = false;
    if (const auto picked = store.transcriptSelection()) {
        const auto& shown = store.transcriptWords();
        for (int i = picked->first; i <= picked->second && !offersRestore; ++i) {
            if (i < 0 || i >= int(shown.size())) continue;
            // A word counts as cut when its middle lies in a removed range: for word 28 that is
            // 9.96 s. The ends are put in order first, so a range stored backwards still matches.
            const double middle = (shown[size_t(i)].start + shown[size_t(i)].end) * 0.5;
            for (const TimeRange& r : store.settings().removedRanges)
                if (std::min(r.start, r.end) <= middle && middle < std::max(r.start, r.end)) offersRestore = true;
        }
    }
    if (!offersRestore) failures.push_back("selecting a cut word should offer Restore");

    store.restoreSelectedWords();
    if (store.settings().removedRanges.size() != before) failures.push_back("transcript restore didn't remove the cut");
    // The cut and the restore should add one undo step each. A full history cannot grow deeper, so
    // the wanted depth stops at the limit.
    const int depthWanted = std::min(depthBefore + 2, EditorStore::undoLimit);
    if (store.undoDepth() != depthWanted)
        failures.push_back("transcript edits skipped the undo history (undo depth " + std::to_string(depthBefore) +
                           " → " + std::to_string(store.undoDepth()) + ", want " + std::to_string(depthWanted) + ")");
    return failures;
}

}  // namespace vantrel::AISnapshots
