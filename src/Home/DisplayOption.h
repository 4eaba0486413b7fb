#pragma once
// One display to record, as a selectable tile: its name, its size in points
// and a check mark when chosen.
#include "Design/VOption.h"
#include "Model/DisplayInfo.h"

namespace vantrel {

class DisplayOption : public VOption {
    Q_OBJECT
public:
    DisplayOption(DisplayInfo display, bool selected, std::function<void()> action, QWidget* parent = nullptr);
    const DisplayInfo& display() const { return display_; }
    // "1920 × 1080": the size in points, fractions dropped.
    static QString sizeText(const DisplayInfo& display);

private:
    DisplayInfo display_;
};

}  // namespace vantrel
