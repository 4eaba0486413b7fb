// The input side of a take: the input monitor (pointer, clicks, keys, scrolls,
// hot keys, cursor words) wired to the take's clock, writer and controls.
//
// No tray item here: the recorder has no toolkit event loop, and the
// application's own recording toolbar already offers stop and zoom; the
// VANTREL_NO_MENUBAR switch therefore has nothing to hide.
#include "recorder/InputSide.h"

#include "recorder/InputMonitor.h"
#include "recorder/ProtocolWriter.h"

namespace vantrel {

namespace {

class X11InputSide final : public InputSide {
public:
    X11InputSide(InputEvents::Take take, InputMonitor::Options options) : monitor_(std::move(take), std::move(options))
    {
        monitor_.start();  // a missing server or extension writes its own "warn" line
    }

private:
    InputMonitor monitor_;
};

}  // namespace

std::unique_ptr<InputSide> installInputSide(const TakeContext& context)
{
    ProtocolWriter& writer = context.writer;
    InputEvents::Take take{context.clock, context.counters,
                           [&writer](const std::string& line) { writer.emitRaw(line); }, context.control};
    InputMonitor::Options options;
    options.display = {context.options.dispX, context.options.dispY, context.options.dispW, context.options.dispH};
    options.pauseHotKey = context.excludePidSet;
    options.xDisplay = context.xDisplay;
    return std::make_unique<X11InputSide>(std::move(take), std::move(options));
}

}  // namespace vantrel
