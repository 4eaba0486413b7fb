/*
 * Stateless helpers that turn the output clock, the music volume and a recording's metadata into
 * values ready to show.
 */
#include "Editor/Studio/LayerTexts.h"

#include "Platform/Base/NumberFormat.h"
#include "Timeline/FormatClock.h"

namespace vantrel::LayerTexts {

double outputLength(const OutputClock& clock) {
    if (clock.pieces.empty()) return 0;
    // Taking the last piece's end as the whole length relies on the pieces being in output order.
    const auto& last = clock.pieces.back();
    return last.outStart + last.outLen;
}

QString volumeText(double volume) { return QString::number(roundedWhole(volume * 100)) + QLatin1Char('%'); }

QString recordingInfo(const VantrelMeta& meta) {
    return QStringLiteral("%1\u00D7%2 · %3 · %4 clicks")
        .arg(meta.width)
        .arg(meta.height)
        .arg(QString::fromStdString(formatClock(meta.duration)))
        .arg(qulonglong(meta.clickTimestamps.size()));
}

}  // namespace vantrel::LayerTexts
