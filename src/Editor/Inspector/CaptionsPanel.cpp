/*
 * Combines two actions that call the store, the look picker and a height-limited list with one row
 * per caption. Updates come from the store's signals: captioning and progress changes run
 * followJob(), and settings changes run followCaptions(), which hands the caption ids to the
 * KeyedRowList. The list's make and update functions look each id up in the store again, so rows
 * are filled from the current settings and not from a copy.
 */
#include "Editor/Inspector/CaptionsPanel.h"

#include "Design/InspectorAction.h"
#include "Design/KeyCap.h"
#include "Design/KeyedRowList.h"
#include "Design/VCard.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/CappedScrollArea.h"
#include "Editor/Inspector/CaptionLookPicker.h"
#include "Editor/Inspector/CaptionRow.h"
#include "Editor/Inspector/PanelText.h"
#include "Editor/Inspector/ToolCard.h"

#include <QtWidgets/QVBoxLayout>

#include <unordered_map>

namespace vantrel {

namespace {
// The result points into the store's settings, so it is used at once and not kept. Null means no
// caption has this id.
const CaptionSegment* findCaption(const EditorSettings& s, const std::string& id) {
    for (const CaptionSegment& c : s.captions)
        if (c.id == id) return &c;
    return nullptr;
}
}  // namespace

CaptionsPanel::CaptionsPanel(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    VCard* card = toolCard(EditorTool::captions, QStringLiteral("Captions"), 10);
    column->addWidget(card);

    auto* actions = new QVBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    auto_ = new InspectorAction({QStringLiteral("Auto caption (speech-to-text)"), std::nullopt, false, true, true},
                                [this] { store_.autoCaption(); });
    add_ = new InspectorAction({QStringLiteral("Add caption at playhead"), std::nullopt, false, true, false},
                               [this] { store_.addCaptionAtPlayhead(); });
    actions->addWidget(auto_);
    actions->addWidget(add_);
    card->contentLayout()->addLayout(actions);

    progress_ = new VHint(QString(), 11);
    card->addWidget(progress_);
    picker_ = new CaptionLookPicker(store);
    card->addWidget(picker_);
    noAudio_ = new VHint(
        QStringLiteral("This recording has no audio, so there's nothing to transcribe. Add captions by hand."), 10);
    // Set once from the recording's metadata; the connections below don't touch it.
    noAudio_->setVisible(!store.session().meta.hasAudio);
    card->addWidget(noAudio_);

    KeyedRowList::Rows rows;
    rows.make = [this](const std::string& id) -> QWidget* {
        const CaptionSegment* c = findCaption(store_.settings(), id);
        return c ? new CaptionRow(store_, *c) : nullptr;
    };
    rows.update = [this](QWidget* row, const std::string& id) {
        // The cast relies on make above creating no other kind of widget than CaptionRow.
        if (const CaptionSegment* c = findCaption(store_.settings(), id)) static_cast<CaptionRow*>(row)->display(*c);
    };
    rows.estimatedHeight = 112;
    rows_ = new KeyedRowList(rows, 8);
    area_ = new CappedScrollArea(rows_, listCap);
    card->addWidget(area_);

    connect(&store, &EditorStore::captioningChanged, this, [this] { followJob(); });
    connect(&store, &EditorStore::captionProgressChanged, this, [this] { followJob(); });
    connect(&store, &EditorStore::settingsChanged, this, [this] { followCaptions(); });
    // Both run once by hand, because the signals only report changes from here on.
    followJob();
    followCaptions();
}

// The progress text has two places. While a job runs it is the button's title, with a general
// title standing in when it is empty, and the hint is hidden. Once captioning() is false, the
// button gets its own title back and any text still left shows in the hint.
void CaptionsPanel::followJob() {
    const bool running = store_.captioning();
    const QString progress = PanelText::q(store_.captionProgress());
    // Starts from the button's current options, so those not set below keep their values.
    InspectorAction::Options o = auto_->options();
    if (running) {
        o.title = progress.isEmpty() ? QStringLiteral("Processing\u2026") : progress;
        o.systemImage = QStringLiteral("waveform");
    } else {
        o.title = QStringLiteral("Auto caption (speech-to-text)");
        o.systemImage = std::nullopt;
    }
    auto_->setOptions(o);
    // Disabled during a job, so the button can't start a second one, and for a recording without
    // audio.
    auto_->setEnabled(!running && store_.session().meta.hasAudio);
    progress_->setText(progress);
    progress_->setVisible(!running && !progress.isEmpty());
}

void CaptionsPanel::followCaptions() {
    const auto& captions = store_.settings().captions;
    // The ids are collected in list order, and the comparison below covers order too, so a mere
    // reordering also goes through setIds().
    std::vector<std::string> ids;
    ids.reserve(captions.size());
    for (const CaptionSegment& c : captions) ids.push_back(c.id);
    area_->setVisible(!ids.empty());
    // Rows whose id stays are the same widgets, brought up to date either way.
    if (ids != rows_->ids()) rows_->setIds(std::move(ids));
    else rows_->refresh();
}

}  // namespace vantrel
