#pragma once
// The card the home window starts takes from: why the last take failed, the
// display, the sound and camera sources, the frame rate and the countdown, the
// start/stop button, a 15-second test take and the store's warnings. It keeps
// nothing of its own: every value comes from the recording store, and every
// control changes one of its options or calls one of its operations. While it
// is shown it asks every 2 seconds whether a sound server answers, and the
// sound rows say so when none does; once one answers again, a warning's
// advice to start a sound server goes and the microphones are listed anew.
// What a take's warnings say is about that take and stays.
#include "Platform/Core/Scheduler.h"
#include "Recording/RecorderStore.h"

#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace vantrel {

class DeviceMenu;
class DisplayOption;
class FailureBanner;
class SoundServerProbe;
class VBtn;
class VCard;
class VHint;
class VSegmented;
class ToggleRow;

class NewRecordingCard : public QWidget {
    Q_OBJECT
public:
    // Without a probe the sound rows show their options alone; without a
    // scheduler the system's clock asks it again.
    explicit NewRecordingCard(RecorderStore& recorder, SoundServerProbe* sound = nullptr,
                              Scheduler* scheduler = nullptr, QWidget* parent = nullptr);

    static constexpr double soundPollInterval = 2.0;
    // What the sound rows say in place of "On" while no sound server answers.
    static constexpr const char* noSoundServerNote = "No sound server";

    // The banner's text for a failure, and whether it offers a settings button.
    static QString failureText(const RecorderStore::RecordFailure& failure);
    static bool failureOffersSettings(const RecorderStore::RecordFailure& failure);
    // The microphone and camera menus' labels for the store's choices.
    static QString micMenuName(const RecorderStore& recorder);
    static QString cameraMenuName(const RecorderStore& recorder);

    FailureBanner* banner() const { return banner_; }
    const std::vector<DisplayOption*>& displayOptions() const { return displays_; }
    ToggleRow* micToggle() const { return mic_; }
    DeviceMenu* micMenu() const { return micMenu_; }
    ToggleRow* systemAudioToggle() const { return systemAudio_; }
    ToggleRow* cameraToggle() const { return camera_; }
    ToggleRow* previewToggle() const { return preview_; }
    DeviceMenu* cameraMenu() const { return cameraMenu_; }
    VSegmented* fpsControl() const { return fps_; }
    ToggleRow* countdownToggle() const { return countdown_; }
    VBtn* startButton() const { return start_; }
    VBtn* testButton() const { return test_; }
    // One hint per warning of the store, in its order.
    std::vector<VHint*> warningHints() const;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void rebuildDisplays();
    void sync();

    RecorderStore& recorder_;
    SoundServerProbe* sound_;
    Scheduler& scheduler_;
    TaskHandle soundPoll_;
    bool soundServerMissing_ = false;  // the probe's last answer was that none answered
    VCard* card_;
    FailureBanner* banner_;
    QVBoxLayout* displayRows_;
    std::vector<DisplayOption*> displays_;
    ToggleRow* mic_;
    DeviceMenu* micMenu_;
    ToggleRow* systemAudio_;
    ToggleRow* camera_;
    ToggleRow* preview_;
    DeviceMenu* cameraMenu_;
    VSegmented* fps_;
    ToggleRow* countdown_;
    VBtn* start_;
    VBtn* test_;
    QWidget* warnings_;
    std::vector<VHint*> warningHints_;  // the first ones show the warnings, the rest are hidden
    size_t warningsShown_ = 0;
};

}  // namespace vantrel
