#pragma once

namespace vantrel {

/// What the input side (hot keys, tray menu) may ask of the take. Every call may
/// come from any thread; the work runs on the main queue, in call order.
class RecorderControl {
public:
    virtual ~RecorderControl() = default;
    /// A zoom mark at the current take time (the "zoom" command, the tray's "Mark Zoom Here").
    virtual void markZoom() = 0;
    /// true pauses, false resumes; ignored when it cannot act.
    virtual void setPaused(bool paused) = 0;
    /// The pause hot key: pause when running, resume when paused.
    virtual void togglePaused() = 0;
    /// Stops the take; accepted once.
    virtual void stopRecording() = 0;
};

}  // namespace vantrel
