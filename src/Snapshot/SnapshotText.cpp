/*
 * Turns values into the text of snapshot lines. The number lists are written item by item and then
 * joined by the string overload, so brackets and separators come from a single place.
 */
#include "Snapshot/SnapshotText.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace vantrel::SnapshotText {

std::string format(const char* fmt, ...) {
    // Made once and kept; uselocale switches the calling thread alone, and the previous locale
    // must be put back before returning.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const locale_t previous = uselocale(cLocale);
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    std::string out;
    if (n >= 0 && size_t(n) < sizeof small) {
        out.assign(small, size_t(n));
    } else if (n >= 0) {
        // One extra byte for the terminator: a 300-character text needs 301 here and is cut back
        // to 300. A negative n leaves the result empty.
        out.resize(size_t(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, again);
        out.resize(size_t(n));
    }
    va_end(again);
    uselocale(previous);
    return out;
}

std::string list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
    return out + "]";
}

std::string list(const std::vector<double>& values) {
    std::vector<std::string> items;
    for (double v : values) items.push_back(number(v));
    return list(items);
}

std::string list(const std::vector<int>& values) {
    std::vector<std::string> items;
    for (int v : values) items.push_back(std::to_string(v));
    return list(items);
}

std::string quotedList(const std::vector<std::string>& items) {
    std::vector<std::string> quoted;
    for (const auto& s : items) quoted.push_back("\"" + s + "\"");
    return list(quoted);
}

}  // namespace vantrel::SnapshotText
