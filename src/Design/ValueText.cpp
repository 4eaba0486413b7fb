/*
 * Formats numbers for display by fixing the decimals first and then trimming what carries nothing.
 */
#include "Design/ValueText.h"

#include "Platform/Base/NumberFormat.h"

#include <cmath>

namespace vantrel {

QString decimalText(double value, int decimals) {
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("0") : QString::fromStdString(formatShortest(value));
    std::string s = formatFixed(value, decimals);
    // Without this test, 100 at zero decimals would lose its zeros and read "1".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A small negative such as -0.001 becomes "-0.00" and is trimmed to "-0".
    if (s == "-0") s = "0";
    return QString::fromStdString(s);
}

QString factorText(double value) { return decimalText(value, 2) + QChar(0x00D7); }

QString percentText(double fraction) { return QString::number(roundedWhole(fraction * 100)) + QLatin1Char('%'); }

}  // namespace vantrel
