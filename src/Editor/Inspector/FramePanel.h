#pragma once
// The frame tool: the output's aspect ratio (and, for a fixed one, whether
// the view follows the cursor), the crop of the recording with its editor's
// aspect lock, the window drawn around the video and its corner radius.
#include "Model/EditorEnums.h"
#include "Model/EditorSettings.h"

#include <QtWidgets/QWidget>

#include <map>

class QAbstractButton;

namespace vantrel {

class EditorStore;
class VHint;
class VOption;
class VSliderRow;
class VToggleButton;

class FramePanel : public QWidget {
    Q_OBJECT
public:
    explicit FramePanel(EditorStore& store, QWidget* parent = nullptr);

    // The crop's size as the toggle shows it: "90×75%".
    static QString cropSizeText(const CropRect& crop);
    static QString radiusText(double radius);

    VOption* aspectOption(AspectRatio a) const { return aspects_.at(a); }
    VToggleButton* followToggle() const { return follow_; }
    VHint* followHint() const { return followHint_; }
    QAbstractButton* resetButton() const { return reset_; }
    VToggleButton* cropToggle() const { return crop_; }
    QWidget* cropEditor() const { return cropEditor_; }
    VOption* lockOption(CropAspectLock lock) const { return locks_.at(lock); }
    VOption* doneButton() const { return done_; }
    VOption* cancelButton() const { return cancel_; }
    VOption* frameOption(WindowFrame f) const { return frames_.at(f); }
    VSliderRow* radiusRow() const { return radius_; }

private:
    void follow();

    EditorStore& store_;
    std::map<AspectRatio, VOption*> aspects_;
    VToggleButton* follow_;
    VHint* followHint_;
    QAbstractButton* reset_;
    VToggleButton* crop_;
    QWidget* cropEditor_;
    std::map<CropAspectLock, VOption*> locks_;
    VOption* done_;
    VOption* cancel_;
    std::map<WindowFrame, VOption*> frames_;
    VSliderRow* radius_;
};

}  // namespace vantrel
