/*
 * Builds both faces of the card once, in the constructor, and afterwards shows, hides and relabels
 * them from what the store reports. Clicks go the other way: the buttons call the store and change
 * nothing here, so the view moves when the store signals back. followState() picks the face and
 * the loading and error display, followSelection() sets up the bar and its first button, and
 * followCount() fills the footer. The words, the selection and the cuts live in the store; no copy
 * is kept here.
 */
#include "Editor/Inspector/TranscriptPanel.h"

#include "Design/CardIconButton.h"
#include "Design/InspectorAction.h"
#include "Design/KeyCap.h"
#include "Design/VBtn.h"
#include "Design/VCard.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/CappedScrollArea.h"
#include "Editor/Inspector/ToolCard.h"
#include "Editor/Inspector/WordChips.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

namespace {

QVBoxLayout* stack(QWidget* owner) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return column;
}

}  // namespace

QString TranscriptPanel::selectionTitle(bool restore, int count) {
    return (restore ? QStringLiteral("Restore ") : QStringLiteral("Cut ")) + QString::number(count) +
           (count == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

QString TranscriptPanel::countText(int words, int cut) {
    return QString::number(words) + QStringLiteral(" words \u00b7 ") + QString::number(cut) + QStringLiteral(" cut");
}

TranscriptPanel::TranscriptPanel(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    VCard* card = toolCard(EditorTool::transcript, QStringLiteral("Transcript"), 10);
    column->addWidget(card);

    // No words yet.
    empty_ = new QWidget;
    QVBoxLayout* empty = stack(empty_);
    empty->addWidget(new VHint(QStringLiteral("Edit the video by editing its words: select what you don't want, "
                                              "delete it, and the video follows."),
                               11));
    load_ = new InspectorAction({QStringLiteral("Get the transcript"), QStringLiteral("text.quote"), false, true, true},
                                [this] { store_.loadTranscript(); });
    empty->addWidget(load_);
    noAudio_ = new VHint(QStringLiteral("No audio in this recording, so there's nothing to transcribe."), 10.5);
    // The audio flag is read for this hint only here, at construction; the follow methods never
    // touch it.
    noAudio_->setVisible(!store.session().meta.hasAudio);
    empty->addWidget(noAudio_);
    error_ = new VHint(QString(), 10.5);
    empty->addWidget(error_);
    card->addWidget(empty_);

    // The words.
    words_ = new QWidget;
    QVBoxLayout* words = stack(words_);
    hint_ = new VHint(QStringLiteral("Click a word to jump there. Shift-click to select a stretch, then Delete cuts "
                                     "it. Struck words are cut: select them and Restore."),
                      10.5);
    words->addWidget(hint_);
    bar_ = new QWidget;
    auto* bar = plainRow(8);
    bar_->setLayout(bar);
    VBtn::Options cut;
    // A starting title only: the bar is hidden while nothing is selected, and followSelection()
    // sets the title, icon and variant when something is.
    cut.title = selectionTitle(false, 1);
    cut.systemImage = QStringLiteral("scissors");
    cut.kbd = QStringLiteral("Delete");
    cut.variant = VButtonVariant::rose;
    cut.size = VButtonSize::xs;
    // The choice is made at the click with the same test that labels the button, so the action
    // matches its title.
    cut_ = new VBtn(cut, [this] {
        if (selectionHasCut()) store_.restoreSelectedWords();
        else store_.cutSelectedWords();
    });
    bar->addWidget(cut_);
    VBtn::Options clear;
    clear.title = QStringLiteral("Clear");
    clear.size = VButtonSize::xs;
    clear_ = new VBtn(clear, [this] { store_.setTranscriptSelection(std::nullopt); });
    bar->addWidget(clear_);
    bar->addStretch(1);
    words->addWidget(bar_);
    chips_ = new WordChips(store);
    area_ = new CappedScrollArea(chips_, listCap);
    words->addWidget(area_);
    auto* footer = plainRow(8);
    count_ = new VHint(QString(), 10);
    footer->addWidget(count_, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    reload_ = new CardIconButton({QStringLiteral("arrow.clockwise"), false, false, QStringLiteral("Transcribe again")},
                                 [this] { store_.reloadTranscript(); });
    footer->addWidget(reload_, 0, Qt::AlignVCenter);
    words->addLayout(footer);
    card->addWidget(words_);

    // A new word list can change the face, what the selection covers and both counts, so all three
    // run.
    connect(&store, &EditorStore::transcriptWordsChanged, this, [this] {
        followState();
        followSelection();
        followCount();
    });
    connect(&store, &EditorStore::transcriptLoadingChanged, this, [this] { followState(); });
    connect(&store, &EditorStore::transcriptErrorChanged, this, [this] { followState(); });
    connect(&store, &EditorStore::transcriptSelectionChanged, this, [this] { followSelection(); });
    // A word can become cut or restored while the selection stays put, so the button may have to
    // flip here too.
    connect(&store, &EditorStore::settingsChanged, this, [this] {
        followSelection();
        followCount();
    });
    // The signals report later changes only, so the first state has to be pulled by hand.
    followState();
    followSelection();
    followCount();
}

// The load button and the error text sit inside the empty face, so neither can be seen while there
// are words, whatever the loading state.
void TranscriptPanel::followState() {
    const bool hasWords = !store_.transcriptWords().empty();
    empty_->setVisible(!hasWords);
    words_->setVisible(hasWords);
    const bool loading = store_.transcriptLoading();
    InspectorAction::Options o = load_->options();
    o.title = loading ? QStringLiteral("Listening\u2026") : QStringLiteral("Get the transcript");
    o.systemImage = loading ? QStringLiteral("waveform") : QStringLiteral("text.quote");
    // The icon and the title both follow from the loading flag, so comparing titles is enough to
    // skip a needless update.
    if (o.title != load_->options().title) load_->setOptions(o);
    load_->setEnabled(!loading && store_.session().meta.hasAudio);
    const auto& error = store_.transcriptError();
    error_->setText(error ? QString::fromStdString(*error) : QString());
    error_->setVisible(error.has_value());
}

bool TranscriptPanel::selectionHasCut() const {
    const auto selection = store_.transcriptSelection();
    if (!selection) return false;
    const int count = int(store_.transcriptWords().size());
    // Both ends are inclusive, and the range is clipped to the words there are: with 10 words, a
    // selection of 8 to 12 asks about 8 and 9 only.
    for (int i = std::max(0, selection->first); i <= selection->second && i < count; ++i)
        if (store_.wordIsCut(i)) return true;
    return false;
}

void TranscriptPanel::followSelection() {
    const auto selection = store_.transcriptSelection();
    hint_->setVisible(!selection);
    bar_->setVisible(selection.has_value());
    if (!selection) return;
    // One cut word is enough to restore: five selected words with one of them cut read "Restore 5
    // words".
    const bool restore = selectionHasCut();
    VBtn::Options o = cut_->options();
    // Both ends count, so words 4 to 6 give 6 - 4 + 1 = 3.
    o.title = selectionTitle(restore, selection->second - selection->first + 1);
    o.systemImage = restore ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("scissors");
    o.variant = restore ? VButtonVariant::white : VButtonVariant::rose;
    // The settings signal also fires for edits that leave the words alone, so the button is
    // touched only when something it shows differs.
    if (o.title != cut_->options().title || o.systemImage != cut_->options().systemImage ||
        o.variant != cut_->options().variant)
        cut_->setOptions(o);
}

void TranscriptPanel::followCount() {
    count_->setText(countText(int(store_.transcriptWords().size()), store_.cutWordCount()));
}

}  // namespace vantrel
