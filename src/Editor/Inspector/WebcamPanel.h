#pragma once
// The webcam tool: the bubble shown or hidden, placed at a corner, sized and
// shaped. Without a camera track everything is shown disabled with a hint on
// how to record one.
#include "Model/EditorEnums.h"

#include <QtWidgets/QWidget>

#include <map>

namespace vantrel {

class EditorStore;
class VHint;
class VOption;
class VSliderRow;
class VToggleButton;

class WebcamPanel : public QWidget {
    Q_OBJECT
public:
    explicit WebcamPanel(EditorStore& store, QWidget* parent = nullptr);

    // "top-left" → "Top Left".
    static QString cornerTitle(WebcamCorner corner);
    static QString sizeText(double size);

    VToggleButton* visibleToggle() const { return visible_; }
    VHint* noCameraHint() const { return noCamera_; }
    QWidget* placement() const { return placement_; }
    VOption* cornerOption(WebcamCorner c) const { return corners_.at(c); }
    VSliderRow* sizeRow() const { return size_; }
    VOption* shapeOption(WebcamShape s) const { return shapes_.at(s); }

private:
    void follow();

    EditorStore& store_;
    bool camera_;
    VToggleButton* visible_;
    VHint* noCamera_ = nullptr;
    QWidget* placement_;
    std::map<WebcamCorner, VOption*> corners_;
    VSliderRow* size_;
    std::map<WebcamShape, VOption*> shapes_;
};

}  // namespace vantrel
