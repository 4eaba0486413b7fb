#pragma once
// The recorder's own item in the desktop's system tray while a take runs: a
// red dot whose name reads "● REC mm:ss" (the take clock, every 0.5 s) and a
// small menu with "Stop Recording" and "Mark Zoom Here". It docks through the
// freedesktop system-tray protocol (XEmbed); without a tray on the desktop
// there is simply no item.
#include <memory>
#include <string>

namespace vantrel {

class RecorderControl;
class TakeClock;

class TrayItem {
public:
    TrayItem(const TakeClock& clock, RecorderControl& control, std::string xDisplay);
    ~TrayItem();
    TrayItem(const TrayItem&) = delete;
    TrayItem& operator=(const TrayItem&) = delete;

    // Docks into the tray; false when no tray runs (nothing is shown then).
    bool start();
    void stop();

    // "● REC 01:01" after 61.9 s: whole minutes (not capped at 99) and seconds.
    static std::string title(double takeSeconds);
    // VANTREL_NO_MENUBAR hides the item only when it is exactly "1".
    static bool wanted(const char* noMenubarValue);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace vantrel
