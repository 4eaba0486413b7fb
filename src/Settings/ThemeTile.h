#pragma once
// One theme preset to choose in the settings window: a small picture of the
// preset's colours, its title and a line about it.
#include "Design/Theme.h"
#include "Design/VOption.h"

namespace vantrel {

class ThemeTile : public VOption {
    Q_OBJECT
public:
    ThemeTile(Theme::Preset preset, bool selected, std::function<void()> action, QWidget* parent = nullptr);
    Theme::Preset preset() const { return preset_; }

    static QString title(Theme::Preset preset);
    static QString subtitle(Theme::Preset preset);

private:
    Theme::Preset preset_;
};

}  // namespace vantrel
