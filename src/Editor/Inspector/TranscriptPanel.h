#pragma once
// The transcript tool: edit the video by its words. Until the store has the
// recording's words the card offers to fetch them (and says why it cannot
// when the recording has no sound, or why fetching failed); then it shows
// the words as chips, the selection's Cut or Restore button, and a footer
// with the counts and "Transcribe again".
#include <QtWidgets/QWidget>

namespace vantrel {

class CardIconButton;
class CappedScrollArea;
class EditorStore;
class InspectorAction;
class VBtn;
class VHint;
class WordChips;

class TranscriptPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int listCap = 380;

    explicit TranscriptPanel(EditorStore& store, QWidget* parent = nullptr);

    // "Cut 3 words" / "Restore 1 word".
    static QString selectionTitle(bool restore, int count);
    // "128 words · 12 cut".
    static QString countText(int words, int cut);

    QWidget* emptyState() const { return empty_; }
    InspectorAction* loadAction() const { return load_; }
    VHint* noAudioHint() const { return noAudio_; }
    VHint* errorHint() const { return error_; }
    QWidget* wordsState() const { return words_; }
    VHint* selectionHint() const { return hint_; }
    QWidget* selectionBar() const { return bar_; }
    VBtn* cutButton() const { return cut_; }
    VBtn* clearButton() const { return clear_; }
    WordChips* chips() const { return chips_; }
    CappedScrollArea* listArea() const { return area_; }
    VHint* footer() const { return count_; }
    CardIconButton* reloadButton() const { return reload_; }

private:
    void followState();
    void followSelection();
    void followCount();
    // Whether any selected word is cut: the first button then restores.
    bool selectionHasCut() const;

    EditorStore& store_;
    QWidget* empty_;
    InspectorAction* load_;
    VHint* noAudio_;
    VHint* error_;
    QWidget* words_;
    VHint* hint_;
    QWidget* bar_;
    VBtn* cut_;
    VBtn* clear_;
    WordChips* chips_;
    CappedScrollArea* area_;
    VHint* count_;
    CardIconButton* reload_;
};

}  // namespace vantrel
