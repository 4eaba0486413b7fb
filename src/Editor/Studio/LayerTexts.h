#pragma once
// The words of the Studio layers panel that come from numbers: the length of
// the finished video, the music volume and the recording's summary line.
#include "Model/VantrelMeta.h"
#include "Timeline/OutputClock.h"

#include <QtCore/QString>

namespace vantrel::LayerTexts {

// The output length: where the clock's last piece ends; 0 without pieces.
double outputLength(const OutputClock& clock);
// The music volume as a whole percentage, halves away from zero: 0.125 → "13%".
QString volumeText(double volume);
// "1920×1080 · 2:05 · 14 clicks".
QString recordingInfo(const VantrelMeta& meta);

}  // namespace vantrel::LayerTexts
