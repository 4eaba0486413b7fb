#include "recorder/FrameSource.h"

namespace vantrel {

std::unique_ptr<FrameSource> makeExclusionFrameSource(const CaptureArea&) { return nullptr; }

}  // namespace vantrel
