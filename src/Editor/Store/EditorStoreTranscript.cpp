// The transcript: the recording's words, their selection, and cutting words
// out of the video or bringing them back. A word counts as cut when the middle
// of its time lies in a removed range, so cuts made anywhere show up here.
#include "AI/SpeechAnalysis.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Store/MainThread.h"
#include "Model/Transcript.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <system_error>
#include <variant>

namespace vantrel {

namespace {

constexpr double kWordPad = 0.04;

// This one point decides whether a word is cut: a word from 2.0 to 2.4 has its middle at 2.2, so a
// cut from 2.1 to 3.0 takes it and one from 2.3 to 3.0 does not.
double middle(const CaptionWord& w) { return (w.start + w.end) / 2; }

// The span that takes words lo..hi out: padded around them, but never into the
// neighbouring words. Nothing when it would be 0.05 s or shorter.
std::optional<TimeRange> wordRunCut(const std::vector<CaptionWord>& words, int lo, int hi) {
    // The selection is stored apart from the words and setTranscriptWords does not adjust it, so
    // its indices are checked against the present list.
    if (lo < 0 || hi >= int(words.size()) || lo > hi) return std::nullopt;
    std::vector<int> run;
    for (int i = lo; i <= hi; ++i) run.push_back(i);
    const auto cuts = SpeechAnalysis::wordCuts(words, std::move(run), CutRange::Reason::mistake, kWordPad);
    if (cuts.empty()) return std::nullopt;
    return TimeRange{cuts.front().start, cuts.front().end};
}

// Points less than a millisecond apart count as one: with 5.0 in the list, 5.0004 is not added.
void addCutPoint(std::vector<double>& points, double t) {
    if (std::none_of(points.begin(), points.end(), [t](double c) { return std::abs(c - t) < 0.001; }))
        points.push_back(t);
}

}  // namespace

void EditorStore::setTranscriptWords(std::vector<CaptionWord> words) {
    assign(transcriptWords_, std::move(words), &EditorStore::transcriptWordsChanged);
}

void EditorStore::setTranscriptSelection(std::optional<WordRange> range) {
    assign(transcriptSelection_, range, &EditorStore::transcriptSelectionChanged);
}

void EditorStore::loadTranscript() {
    // Only one load runs at a time. The flag set below is cleared in `finish`, which success,
    // failure and a missing service all go through.
    if (transcriptLoading_ || !session_.meta.hasAudio) return;
    assign(transcriptLoading_, true, &EditorStore::transcriptLoadingChanged);
    assign(transcriptError_, std::nullopt, &EditorStore::transcriptErrorChanged);

    // Holds a bare `this`, so the delayed call further down must test `self` before it runs this.
    auto finish = [this](WordTimings::Result result) {
        if (auto* words = std::get_if<std::vector<CaptionWord>>(&result)) {
            setTranscriptWords(std::move(*words));
            // An empty list is a successful answer, yet the user is told about it through the
            // error text.
            if (transcriptWords_.empty())
                assign(transcriptError_, std::string("No speech found in this recording."),
                       &EditorStore::transcriptErrorChanged);
        } else {
            assign(transcriptError_, std::get<VantrelError>(result).message(), &EditorStore::transcriptErrorChanged);
        }
        // Cleared last, so whoever hears that loading has ended finds the words or the error
        // already in place.
        assign(transcriptLoading_, false, &EditorStore::transcriptLoadingChanged);
    };
    if (!services_.wordTimings) {
        finish(VantrelError(70, "Speech recognition isn't available right now."));
        return;
    }
    QPointer<EditorStore> self(this);
    services_.wordTimings->words(
        session_, [](const std::string&) {},
        [self, finish](WordTimings::Result result) {
            // The completion may come from any thread, while the store belongs to the main one.
            // The guard is tested after the hop, because the store can go away while the call
            // waits in the queue.
            postToMain([self, finish, result = std::move(result)]() mutable {
                if (self) finish(std::move(result));
            });
        });
}

void EditorStore::reloadTranscript() {
    std::error_code ec;
    // The cached file goes first, since the word service would otherwise answer from it again. The
    // error code keeps a failed removal from throwing.
    std::filesystem::remove(session_.directory / Transcript::fileName, ec);
    setTranscriptWords({});
    setTranscriptSelection(std::nullopt);
    loadTranscript();
}

void EditorStore::selectWord(int index, bool extend) {
    if (index < 0 || index >= int(transcriptWords_.size())) return;
    // Extending only ever grows the selection: with words 3 to 5 selected, index 1 gives 1 to 5
    // and index 4 leaves 3 to 5.
    if (extend && transcriptSelection_)
        setTranscriptSelection(
            WordRange{std::min(transcriptSelection_->first, index), std::max(transcriptSelection_->second, index)});
    else setTranscriptSelection(WordRange{index, index});
    setSelectedSegment(std::nullopt);
    setSelectedMarkerID(std::nullopt);
    seek(transcriptWords_[size_t(index)].start);
}

void EditorStore::cutSelectedWords() {
    if (!transcriptSelection_) return;
    const auto range = wordRunCut(transcriptWords_, transcriptSelection_->first, transcriptSelection_->second);
    // When there is nothing to cut, the edit and the selection both stay as they are.
    if (!range) return;
    edit([&](EditorSettings& s) {
        s.removedRanges.push_back(*range);
        addCutPoint(s.cutPoints, range->start);
        addCutPoint(s.cutPoints, range->end);
        // Keeps the ranges in order of their start. Overlapping ranges are not merged here.
        std::stable_sort(s.removedRanges.begin(), s.removedRanges.end(),
                         [](const TimeRange& a, const TimeRange& b) { return a.start < b.start; });
        std::sort(s.cutPoints.begin(), s.cutPoints.end());
    });
    setTranscriptSelection(std::nullopt);
}

void EditorStore::restoreSelectedWords() {
    if (!transcriptSelection_) return;
    std::vector<double> middles;
    for (int i = transcriptSelection_->first; i <= transcriptSelection_->second; ++i)
        if (i >= 0 && i < int(transcriptWords_.size())) middles.push_back(middle(transcriptWords_[size_t(i)]));
    edit([&](EditorSettings& s) {
        // A range goes as a whole when it holds the middle of any selected word, so its other
        // words come back too: with a cut from 2.0 to 4.0, restoring a word centred on 2.5 also
        // restores one centred on 3.5. The start belongs to the range and the end does not, and
        // min and max let a reversed range work. Cut points stay.
        std::erase_if(s.removedRanges, [&](const TimeRange& r) {
            return std::any_of(middles.begin(), middles.end(),
                               [&](double m) { return std::min(r.start, r.end) <= m && m < std::max(r.start, r.end); });
        });
    });
    setTranscriptSelection(std::nullopt);
}

bool EditorStore::wordIsCut(int index) const {
    if (index < 0 || index >= int(transcriptWords_.size())) return false;
    return inRemovedRange(middle(transcriptWords_[size_t(index)]));
}

int EditorStore::cutWordCount() const {
    return int(std::count_if(transcriptWords_.begin(), transcriptWords_.end(),
                             [this](const CaptionWord& w) { return inRemovedRange(middle(w)); }));
}

}  // namespace vantrel
