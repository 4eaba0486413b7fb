#pragma once
// The captions tool: automatic captioning, a caption at the playhead, the
// caption look, and one editable row per caption in stored order. Rows are
// kept by id, so typing in one never rebuilds it, and made only near the
// visible part of the list.
#include <QtWidgets/QWidget>

namespace vantrel {

class CaptionLookPicker;
class CappedScrollArea;
class EditorStore;
class InspectorAction;
class KeyedRowList;
class VHint;

class CaptionsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int listCap = 260;

    explicit CaptionsPanel(EditorStore& store, QWidget* parent = nullptr);

    InspectorAction* autoCaptionAction() const { return auto_; }
    InspectorAction* addAction() const { return add_; }
    VHint* progressHint() const { return progress_; }
    CaptionLookPicker* lookPicker() const { return picker_; }
    VHint* noAudioHint() const { return noAudio_; }
    CappedScrollArea* listArea() const { return area_; }
    KeyedRowList* rows() const { return rows_; }

private:
    void followJob();
    void followCaptions();

    EditorStore& store_;
    InspectorAction* auto_;
    InspectorAction* add_;
    VHint* progress_;
    CaptionLookPicker* picker_;
    VHint* noAudio_;
    CappedScrollArea* area_;
    KeyedRowList* rows_;
};

}  // namespace vantrel
