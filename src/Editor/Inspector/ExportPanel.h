#pragma once
// The export tool: the file format, the output resolution and the watermark
// kept in the project (one undo step per effective change), the length and
// format an export would produce (or why there is nothing to export), and the
// button that starts one through the action the editor layout hands in.
#include "Model/EditorEnums.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <map>

namespace vantrel {

class EditorStore;
class ThemedLabel;
class VBtn;
class VCard;
class VHint;
class VOption;
class VToggleButton;

class ExportPanel : public QWidget {
    Q_OBJECT
public:
    ExportPanel(EditorStore& store, std::function<void()> onExport, QWidget* parent = nullptr);

    // "1:23 · 1080p · MP4": the output length, then the store's format label.
    static QString summaryText(const EditorStore& store);

    VOption* formatOption(ExportFormat f) const { return formats_.at(f); }
    VOption* resolutionOption(ExportResolution r) const { return resolutions_.at(r); }
    VCard* qualityCard() const { return quality_; }
    VHint* gifHint() const { return gifHint_; }
    VHint* sharpHint() const { return sharpHint_; }
    VToggleButton* watermarkToggle() const { return watermark_; }
    VHint* watermarkHint() const { return watermarkHint_; }
    ThemedLabel* summary() const { return summary_; }
    // "Every clip is deleted, …", shown only while the edit cannot be exported.
    VHint* refusal() const { return refusal_; }
    VBtn* exportButton() const { return export_; }

private:
    void follow();

    EditorStore& store_;
    std::function<void()> onExport_;
    std::map<ExportFormat, VOption*> formats_;
    std::map<ExportResolution, VOption*> resolutions_;
    VCard* quality_;
    VHint* gifHint_;
    VHint* sharpHint_;
    VToggleButton* watermark_;
    VHint* watermarkHint_;
    ThemedLabel* summary_;
    VHint* refusal_;
    VBtn* export_;
};

}  // namespace vantrel
