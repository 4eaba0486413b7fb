#pragma once
// The one settings window: made at first use at a fixed 640 × 600, centred,
// hidden (never destroyed) when closed, restyled whenever the theme changes.
#include <QtCore/QObject>

class QMainWindow;

namespace vantrel {

class RecordingSettingsCard;
class SettingsView;

class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    static SettingsWindowController& shared();
    static bool exists();

    static constexpr int width = 640, height = 600;

    QMainWindow* window() const { return window_; }
    SettingsView* view() const { return view_; }
    RecordingSettingsCard* recordingCard() const { return recording_; }

    // Shows the window, makes it the active one and brings it to the front.
    void show();

private:
    SettingsWindowController();
    QMainWindow* window_;
    SettingsView* view_;
    RecordingSettingsCard* recording_;
};

}  // namespace vantrel
