#pragma once
// The AI tool: starts the automatic edit, chooses how hard it cuts and what
// it may do (the user's options, kept for every recording and written at
// each change), signs in and shows what a run costs, says why a run failed,
// and once an edit is applied shows its report.
#include "AI/AIEditOptions.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <map>
#include <optional>

namespace vantrel {

class AIReportCard;
class CardIconButton;
class DetailTile;
class EditorStore;
class InspectorAction;
class VantrelAccount;
class VBtn;
class VCard;
class VHint;
class VSegmented;
class VTextField;
class VToggleButton;

class AIEditPanel : public QWidget {
    Q_OBJECT
public:
    // The option toggles, in the order they are listed.
    enum class Toggle {
        removeSilences,
        keepSilentDemo,
        speedRamps,
        removeFillers,
        cutRetakes,
        captions,
        zooms,
        animations,
        chapters,
        useModel
    };

    AIEditPanel(EditorStore& store, VantrelAccount& account, QWidget* parent = nullptr);

    // The line under the run button: the free quick clean, the sign-in
    // invitation, or what a run costs (`needed` credits) and what is left.
    static QString modeLine(bool useModel, bool signedIn, int64_t needed, std::optional<int64_t> balance);
    // The options the store holds, or the defaults when they do not read.
    static AIEditOptions readOptions(const EditorStore& store);

    InspectorAction* runButton() const { return run_; }
    VHint* modeHint() const { return modeHint_; }
    VBtn* accountButton() const { return accountButton_; }
    VHint* noAudioHint() const { return noAudio_; }
    QWidget* errorRow() const { return errorRow_; }
    VHint* errorText() const { return errorText_; }
    CardIconButton* dismissButton() const { return dismiss_; }
    DetailTile* modeTile(EditMode mode) const { return modes_.at(mode); }
    VToggleButton* toggle(Toggle t) const { return toggles_.at(t); }
    VSegmented* captionLooks() const { return looks_; }
    VSegmented* densities() const { return densities_; }
    VTextField* notes() const { return notes_; }
    AIReportCard* reportCard() const { return report_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void change(const std::function<void(AIEditOptions&)>& edit);
    void followOptions();
    void followRun();
    void followAccount();
    void followError();
    void followReport();

    EditorStore& store_;
    QPointer<VantrelAccount> account_;
    VCard* first_;
    InspectorAction* run_;
    VHint* modeHint_;
    VBtn* accountButton_;
    VHint* noAudio_;
    QWidget* errorRow_;
    VHint* errorText_;
    CardIconButton* dismiss_;
    std::map<EditMode, DetailTile*> modes_;
    std::map<Toggle, VToggleButton*> toggles_;
    VSegmented* looks_;
    VSegmented* densities_;
    VTextField* notes_;
    QWidget* column_;
    AIReportCard* report_ = nullptr;
};

}  // namespace vantrel
