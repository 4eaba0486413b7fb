#pragma once
// The settings window's recording card: the frame rate, the countdown and
// whether Vantrel puts its icon in the system tray.
#include "Design/VCard.h"

namespace vantrel {

class RecorderStore;
class SettingsStore;
class ToggleRow;
class VSegmented;

class RecordingSettingsCard : public VCard {
    Q_OBJECT
public:
    RecordingSettingsCard(RecorderStore& recorder, SettingsStore& settings, QWidget* parent = nullptr);

    // "showStatusItem": on unless a stored false says otherwise.
    static bool statusItemWanted(const SettingsStore& settings);

    VSegmented* fpsControl() const { return fps_; }
    ToggleRow* countdownToggle() const { return countdown_; }
    ToggleRow* trayToggle() const { return tray_; }

private:
    VSegmented* fps_;
    ToggleRow* countdown_;
    ToggleRow* tray_;
};

}  // namespace vantrel
