// Placeholder of the input side until its own sources arrive: no monitors, no
// tray item, no window exclusion, and the cursor modes report what is missing.
#include "recorder/FrameSource.h"
#include "recorder/InputSide.h"

#include <cstdio>

namespace vantrel {

std::unique_ptr<InputSide> installInputSide(const TakeContext&) { return nullptr; }

std::unique_ptr<FrameSource> makeExclusionFrameSource(const CaptureArea&) { return nullptr; }

int runCursorProbe()
{
    std::fputs("vantrel-recorder: --cursor-probe is not available in this build\n", stderr);
    return 1;
}

int runCursorSelfTest()
{
    std::fputs("vantrel-recorder: --cursor-self-test is not available in this build\n", stderr);
    return 1;
}

} // namespace vantrel
