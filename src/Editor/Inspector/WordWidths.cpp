/*
 * Measures a word list once per pair of fonts and hands the widths out as a shared, read-only
 * vector. A lookup compares both fonts and every word's text; a hit moves to the front, while a
 * miss is measured, stored at the front and may push out the entry at the back. Callers hold their
 * own pointer, so the widths of a dropped entry live on while in use.
 */
#include "Editor/Inspector/WordWidths.h"

#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <deque>
#include <string>

namespace vantrel::WordWidths {

namespace {

struct Entry {
    std::vector<std::string> texts;
    QFont regular, bold;
    std::shared_ptr<const std::vector<double>> widths;
};

// A few lists: one per open editor window is the usual case.
constexpr size_t kKept = 4;
std::deque<Entry>& entries() {
    static std::deque<Entry> kept;
    return kept;
}
int measured = 0;

bool sameTexts(const std::vector<std::string>& texts, const std::vector<CaptionWord>& words) {
    if (texts.size() != words.size()) return false;
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] != words[i].text) return false;
    return true;
}

}  // namespace

std::shared_ptr<const std::vector<double>> of(const std::vector<CaptionWord>& words, const QFont& regular,
                                              const QFont& bold) {
    auto& kept = entries();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->regular == regular && it->bold == bold && sameTexts(it->texts, words)) {
            // The pointer is copied first, because the move below empties the entry and erase()
            // invalidates the iterator.
            auto widths = it->widths;
            if (it != kept.begin()) {
                Entry e = std::move(*it);
                kept.erase(it);
                kept.push_front(std::move(e));
            }
            return widths;
        }
    }
    const QFontMetricsF r(regular), b(bold);
    auto widths = std::make_shared<std::vector<double>>();
    widths->reserve(words.size());
    Entry e{{}, regular, bold, nullptr};
    e.texts.reserve(words.size());
    for (const CaptionWord& w : words) {
        const QString text = QString::fromStdString(w.text);
        widths->push_back(std::max(r.horizontalAdvance(text), b.horizontalAdvance(text)));
        e.texts.push_back(w.text);
    }
    ++measured;
    e.widths = widths;
    kept.push_front(std::move(e));
    // The back holds the entry unused for longest, so a fifth distinct list drops that one.
    if (kept.size() > kKept) kept.pop_back();
    return widths;
}

int measuredLists() { return measured; }

}  // namespace vantrel::WordWidths
