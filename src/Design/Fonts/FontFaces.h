#pragma once
// Family + size + weight → font, for "Manrope" (all text) and "Geist Mono"
// (numbers, times, keys). Found fonts are cached and absent families remembered,
// so every caller can fall back to the system font cheaply. Safe to call from
// several threads at once (the live preview and an export draw at the same time).
//
// Sizes are the design's points: one point is one device-independent pixel, so
// the returned QFont carries pointSizeF = size × 72 / 96 and draws `size` pixels
// high on a 96-dpi device (screens at scale 1, QImage by default).
#include <QtCore/QString>
#include <QtGui/QFont>

#include <optional>

namespace vantrel::FontFaces {

// The font of `family` at `size` and `weight`, or nothing when the family is not
// installed or the font database substitutes another family. Never fails otherwise.
// The named weights are QFont's Thin, ExtraLight (ultra light), Light, Medium,
// DemiBold (semibold), Bold, ExtraBold (heavy) and Black; any other weight is regular.
std::optional<QFont> font(const QString& family, double size, QFont::Weight weight);

// The font of `family`, or else the system font at the same size and resolved
// weight (its fixed-pitch face for "Geist Mono"). Never fails.
QFont fontOrSystem(const QString& family, double size, QFont::Weight weight);

// The system font at a design size and resolved weight.
QFont systemFont(double size, QFont::Weight weight, bool monospaced = false);

// The cache key: family "|" size (shortest decimal, at least one fraction digit)
// "|" weight key ("ul", "th", "l", "m", "sb", "b", "h", "bl", else "r").
QString lookupKey(const QString& family, double size, QFont::Weight weight);

// True once a lookup found `family` absent; it then stays absent for the process.
bool isMissing(const QString& family);

// How many times the font database was consulted for a family's members
// (a cache or missing-set hit does not count). For checks of the caching.
int databaseQueries();

// The platform weight a requested weight resolves to (named ones map to
// themselves, any other to Normal).
QFont::Weight resolvedWeight(QFont::Weight weight);

// Point size for a design size in device-independent pixels.
inline double pointSizeFor(double size) { return size * 72.0 / 96.0; }

}  // namespace vantrel::FontFaces
