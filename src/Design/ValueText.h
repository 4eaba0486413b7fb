#pragma once
// How the views write numbers: in the C locale whatever the user's locale
// says (a point, never a comma), decimals only where they carry something.
#include <QtCore/QString>

namespace vantrel {

// At most `decimals` decimals, trailing zeros dropped: 2.4 → "2.4", 2 → "2",
// 1.25 → "1.25". Not-a-number reads "0".
QString decimalText(double value, int decimals);
// A speed or zoom factor: 2.4 → "2.4×", 1.5 → "1.5×", 2 → "2×".
QString factorText(double value);
// A fraction as whole percent, halves up: 0.424 → "42%", 0.995 → "100%";
// not-a-number reads "0%".
QString percentText(double fraction);

}  // namespace vantrel
