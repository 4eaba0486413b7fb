// The input side of a take: the input monitor (pointer, clicks, keys, scrolls,
// hot keys, cursor words) and the tray item, wired to the take's clock, writer
// and controls.
#include "recorder/InputSide.h"

#include "recorder/InputMonitor.h"
#include "recorder/ProtocolWriter.h"
#include "recorder/TrayItem.h"

#include <cstdlib>

namespace vantrel {

namespace {

class X11InputSide final : public InputSide {
public:
    X11InputSide(const TakeContext& context, InputEvents::Take take, InputMonitor::Options options)
        : monitor_(std::move(take), std::move(options)), tray_(context.clock, context.control, context.xDisplay) {
        monitor_.start();  // a missing server or extension writes its own "warn" line
        if (TrayItem::wanted(std::getenv("VANTREL_NO_MENUBAR"))) tray_.start();  // no tray on this desktop: no item
    }

    void markPointer(double takeTime) override { monitor_.markPointer(takeTime); }
    void releaseHotKeys() override { monitor_.releaseHotKeys(); }

private:
    InputMonitor monitor_;
    TrayItem tray_;
};

}  // namespace

std::unique_ptr<InputSide> installInputSide(const TakeContext& context) {
    ProtocolWriter& writer = context.writer;
    InputEvents::Take take{context.clock, context.counters,
                           [&writer](const std::string& line) { writer.emitRaw(line); }, context.control};
    InputMonitor::Options options;
    options.display = {context.options.dispX, context.options.dispY, context.options.dispW, context.options.dispH};
    options.pauseHotKey = context.excludePidSet;
    options.xDisplay = context.xDisplay;
    return std::make_unique<X11InputSide>(context, std::move(take), std::move(options));
}

}  // namespace vantrel
