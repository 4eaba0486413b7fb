#pragma once
// One caption of the captions panel: its times, its text and a remove
// button. Typing writes the text live; everything typed in one visit of the
// field is one undo step. The start and end fields commit on Return, on
// leaving them and on each nudge, each commit one undo step, without
// re-sorting the list: the row keeps its place and its focus.
#include "Model/TimedRecords.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <string>

namespace vantrel {

class CardIconButton;
class EditorStore;
class ThemedLabel;
class TimeField;
class VTextField;

class CaptionRow : public QWidget {
    Q_OBJECT
public:
    CaptionRow(EditorStore& store, const CaptionSegment& caption, QWidget* parent = nullptr);
    // Leaving while the text is being edited closes that edit's undo step.
    ~CaptionRow() override;

    // Shows the stored segment of this row's id.
    void display(const CaptionSegment& caption);
    const std::string& id() const { return id_; }

    // The new times a commit stores, from the segment as it is and the
    // recording's duration.
    static double committedStart(double x, const CaptionSegment& c);
    static double committedEnd(double x, const CaptionSegment& c, double duration);

    ThemedLabel* timesLabel() const { return times_; }
    VTextField* textField() const { return text_; }
    TimeField* startField() const { return start_; }
    TimeField* endField() const { return end_; }
    CardIconButton* removeButton() const { return remove_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void closeGesture();
    void commitTime(bool start, double x);

    QPointer<EditorStore> store_;
    std::string id_;
    bool gestureOpen_ = false;
    ThemedLabel* times_;
    CardIconButton* remove_;
    VTextField* text_;
    TimeField* start_;
    TimeField* end_;
};

}  // namespace vantrel
