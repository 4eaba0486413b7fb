/*
 * Finds fonts by family, design size and weight, with results shared by all threads in one locked
 * store. A lookup tries the cache, then the set of absent families, then the font database, and
 * caches a font only if its family resolved unchanged. fontOrSystem replaces a failed lookup with
 * the system font, which bypasses the store.
 */
#include "Design/Fonts/FontFaces.h"

#include "Platform/Base/NumberFormat.h"

#include <QtCore/QHash>
#include <cmath>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>

namespace vantrel::FontFaces {
namespace {

struct Store {
    QMutex lock;
    QHash<QString, QFont> cache;
    QSet<QString> missing;
    int queries = 0;
};

Store& store() {
    // A function-local static is built on first use, and the language makes that safe when several
    // threads arrive together.
    static Store s;
    return s;
}

struct WeightEntry {
    QFont::Weight weight;
    const char* key;
};

// Compared in this order; the first equal weight wins.
constexpr WeightEntry kWeights[] = {
    {QFont::ExtraLight, "ul"}, {QFont::Thin, "th"}, {QFont::Light, "l"},     {QFont::Medium, "m"},
    {QFont::DemiBold, "sb"},   {QFont::Bold, "b"},  {QFont::ExtraBold, "h"}, {QFont::Black, "bl"},
};

const char* weightKey(QFont::Weight weight) {
    for (const auto& e : kWeights)
        if (e.weight == weight) return e.key;
    // Must agree with resolvedWeight: weights outside the table share the key "r" and also resolve
    // to Normal, so requests with equal keys build equal fonts.
    return "r";
}

}  // namespace

QFont::Weight resolvedWeight(QFont::Weight weight) {
    for (const auto& e : kWeights)
        if (e.weight == weight) return e.weight;
    return QFont::Normal;
}

QString lookupKey(const QString& family, double size, QFont::Weight weight) {
    return family + '|' + QString::fromStdString(formatShortest(size)) + '|' + weightKey(weight);
}

std::optional<QFont> font(const QString& family, double size, QFont::Weight weight) {
    const QString key = lookupKey(family, size, weight);
    Store& s = store();
    // One lock over the whole lookup: the font database is asked at most once
    // per key even when several render threads ask at the same moment.
    QMutexLocker guard(&s.lock);
    if (auto it = s.cache.constFind(key); it != s.cache.constEnd()) return *it;
    // Absence is kept per family and not per key, so one miss answers every later size and weight.
    if (s.missing.contains(family)) return std::nullopt;

    ++s.queries;
    if (QFontDatabase::styles(family).isEmpty()) {
        s.missing.insert(family);
        return std::nullopt;
    }
    // Written as a negation so that NaN fails too. Coming after the family check, a bad size never
    // marks an installed family as missing.
    if (!(size > 0) || !std::isfinite(size)) return std::nullopt;

    QFont f(family);
    // A design size of 16 becomes 12 points.
    f.setPointSizeF(pointSizeFor(size));
    f.setWeight(resolvedWeight(weight));
    f.setStyleStrategy(QFont::PreferMatch);
    // QFont::family() would just repeat the requested name; QFontInfo tells which family was
    // really matched.
    const QString resolved = QFontInfo(f).family();
    if (resolved != family) return std::nullopt;  // another family stood in
    s.cache.insert(key, f);
    return f;
}

bool isMissing(const QString& family) {
    Store& s = store();
    QMutexLocker guard(&s.lock);
    return s.missing.contains(family);
}

int databaseQueries() {
    Store& s = store();
    QMutexLocker guard(&s.lock);
    return s.queries;
}

QFont systemFont(double size, QFont::Weight weight, bool monospaced) {
    QFont f = QFontDatabase::systemFont(monospaced ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    f.setPointSizeF(pointSizeFor(size));
    f.setWeight(resolvedWeight(weight));
    return f;
}

QFont fontOrSystem(const QString& family, double size, QFont::Weight weight) {
    if (auto f = font(family, size, weight)) return *f;
    return systemFont(size, weight, family == QStringLiteral("Geist Mono"));
}

}  // namespace vantrel::FontFaces
