#pragma once

namespace vantrel {

/// "--probe": writes one "probe" line on the display and audio this program can
/// reach, and returns the exit status (0).
int runProbe();

}  // namespace vantrel
