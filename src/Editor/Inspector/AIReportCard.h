#pragma once
// What the last applied AI edit did: its figures, the service's notes on its
// own cut, the mode the automatic choice picked, what it cost, and every
// proposed cut, each of which can be played, put back or cut again. Copies
// the video page's text and takes the whole AI edit back.
#include "AI/AIEditReport.h"
#include "Design/VCard.h"

#include <QtCore/QPointer>

#include <string>

namespace vantrel {

class CappedScrollArea;
class CardIconButton;
class EditorStore;
class KeyedRowList;
class VBtn;
class VHint;
class WrapRow;
class ThemedLabel;

// The three states of a cut in the report.
enum class CutState { applied, restored, openSuggestion };
CutState cutState(const AIEditReport& report, const std::string& cutID);

class AIReportCard : public VCard {
    Q_OBJECT
public:
    static constexpr int listCap = 240;

    AIReportCard(EditorStore& store, const AIEditReport& report, QWidget* parent = nullptr);

    // Shows another report (the store published a new one); the card's own
    // state (whether the text was copied) stays.
    void setReport(const AIEditReport& report);
    const AIEditReport& report() const { return report_; }
    bool copied() const { return copied_; }

    // "Silence", … "Tightened".
    static QString reasonLabel(CutRange::Reason reason);
    // "Auto", "Max trim", … "Gameplay".
    static QString modeName(EditMode mode);
    // The chips' texts, in order.
    static QStringList chipTexts(const AIEditReport& report);
    // The cost line; empty when there is none.
    static QString costLine(const AIEditReport& report);
    // "1:02 – 1:05 · 2.8s".
    static QString cutTimes(const CutRange& cut);
    // Suggestions still waiting for the user's decision.
    static int pendingCount(const AIEditReport& report);

    WrapRow* chips() const { return chips_; }
    KeyedRowList* cuts() const { return cuts_; }
    VBtn* copyButton() const { return copy_; }
    VBtn* undoButton() const { return undo_; }
    // The buttons of a cut's row (play, put back / cut); null until made.
    CardIconButton* playButton(const std::string& cutID) const;
    CardIconButton* toggleButton(const std::string& cutID) const;

private:
    void showReport();
    void followVideoText();
    void copy();

    QPointer<EditorStore> store_;
    AIEditReport report_;
    bool copied_ = false;
    ThemedLabel* summary_;
    WrapRow* chips_;
    QWidget* notes_;
    VHint* autoPicked_;
    VHint* cost_;
    CappedScrollArea* area_;
    KeyedRowList* cuts_;
    VBtn* copy_;
    VBtn* undo_;
};

}  // namespace vantrel
