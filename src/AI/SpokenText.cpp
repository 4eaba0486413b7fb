/*
 * Rewrites recognised words phrase by phrase into sentences with digits. readable finds the pauses
 * and hands each phrase to addPhrase, which asks readNumber at every position whether a number
 * begins there, then capitalises the first word it added and punctuates the last. All phrases
 * append to one output list. readNumber sees a single phrase, so a number never continues across a
 * pause.
 */
#include "AI/SpokenText.h"

#include <QtCore/QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace vantrel::SpokenText {

namespace {

// Works byte by byte; the unsigned char parameter matters because std::tolower is undefined for
// negative values.
std::string lowered(const std::string& text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

struct NumberWord {
    enum class Kind { unit, teen, tens, hundred, scale };
    Kind kind;
    int64_t value;
};

// Matches whole lower-case words only, so the caller must lower them first; "twenty-five" as one
// hyphenated word is no number here.
std::optional<NumberWord> numberWord(std::string_view w) {
    using K = NumberWord::Kind;
    static constexpr std::array<std::string_view, 10> units = {"zero", "one", "two",   "three", "four",
                                                               "five", "six", "seven", "eight", "nine"};
    static constexpr std::array<std::string_view, 10> teens = {
        "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static constexpr std::array<std::string_view, 8> tens = {"twenty", "thirty",  "forty",  "fifty",
                                                             "sixty",  "seventy", "eighty", "ninety"};
    for (size_t i = 0; i < units.size(); ++i)
        if (w == units[i]) return NumberWord{K::unit, int64_t(i)};
    for (size_t i = 0; i < teens.size(); ++i)
        if (w == teens[i]) return NumberWord{K::teen, int64_t(10 + i)};
    for (size_t i = 0; i < tens.size(); ++i)
        if (w == tens[i]) return NumberWord{K::tens, int64_t(20 + 10 * i)};
    if (w == "hundred") return NumberWord{K::hundred, 100};
    if (w == "thousand") return NumberWord{K::scale, 1'000};
    if (w == "million") return NumberWord{K::scale, 1'000'000};
    if (w == "billion") return NumberWord{K::scale, 1'000'000'000};
    return std::nullopt;
}

bool isUnit(const std::optional<NumberWord>& n) { return n && n->kind == NumberWord::Kind::unit; }
bool belowHundred(const std::optional<NumberWord>& n) {
    using K = NumberWord::Kind;
    return n && (n->kind == K::unit || n->kind == K::teen || n->kind == K::tens);
}

// A number said in words from `w[at]` on: how many words it takes (0 when
// none begins there) and how it reads in digits, or nothing when it reads
// better as it was said (a lone whole number below ten).
struct Reading {
    size_t count = 0;
    std::optional<std::string> digits;
};

// Takes words greedily while they fit the grammar. group collects the part below the next scale
// word and total the finished parts: "two hundred thousand five" makes group 200, then total
// 200000, then group 5, giving 200005.
Reading readNumber(const std::vector<std::string>& w, size_t at) {
    using K = NumberWord::Kind;
    enum class Last { none, unit, teen, tens, hundred, scale, and_ };
    Last last = Last::none;
    int64_t total = 0, group = 0;
    // Scale words must get smaller. The maximum lets any first one in; afterwards "two thousand
    // three million" stops before "million" with 2003.
    int64_t lastScale = std::numeric_limits<int64_t>::max();
    size_t taken = at;
    for (size_t k = at; k < w.size(); ++k) {
        const auto n = numberWord(w[k]);
        if (!n) {
            // "one hundred and five": "and" joins a scale word to what follows it.
            if (w[k] == "and" && (last == Last::hundred || last == Last::scale) && k + 1 < w.size() &&
                belowHundred(numberWord(w[k + 1]))) {
                // taken stays put here, but the look-ahead has already made sure that the next
                // word fits and will move it past the "and".
                last = Last::and_;
                continue;
            }
            break;
        }
        const bool afterSmall = last == Last::unit || last == Last::teen;
        bool fits = false;
        switch (n->kind) {
            // "one two" is two numbers, and "twenty zero" ends after "twenty".
            case K::unit: fits = !afterSmall && !(last == Last::tens && n->value == 0); break;
            case K::teen:
            case K::tens: fits = !afterSmall && last != Last::tens; break;
            // A multiplier of 1 to 99 is required, so "nineteen hundred" gives 1900, while a bare
            // "hundred" begins no number.
            case K::hundred: fits = (afterSmall || last == Last::tens) && group > 0 && group < 100; break;
            case K::scale:
                fits = (afterSmall || last == Last::tens || last == Last::hundred) && group > 0 && n->value < lastScale;
                break;
        }
        if (!fits) break;
        switch (n->kind) {
            case K::unit:
                last = Last::unit;
                group += n->value;
                break;
            case K::teen:
                last = Last::teen;
                group += n->value;
                break;
            case K::tens:
                last = Last::tens;
                group += n->value;
                break;
            case K::hundred:
                last = Last::hundred;
                group *= 100;
                break;
            case K::scale:
                last = Last::scale;
                total += group * n->value;
                group = 0;
                lastScale = n->value;
                break;
        }
        taken = k + 1;
    }
    Reading r;
    r.count = taken - at;
    // A zero count without digits tells addPhrase to copy the word unchanged.
    if (r.count == 0) return r;
    const int64_t value = total + group;

    std::string fraction;
    // "point" belongs to the number only when a single digit word follows; otherwise it stays a
    // word of its own.
    if (taken + 1 < w.size() && w[taken] == "point" && isUnit(numberWord(w[taken + 1]))) {
        size_t k = taken + 1;
        // Collected as text, so leading zeros survive: "two point zero five" gives "2.05".
        for (; k < w.size() && isUnit(numberWord(w[k])); ++k) fraction += char('0' + numberWord(w[k])->value);
        r.count = k - at;
    }
    const bool percent = at + r.count < w.size() && w[at + r.count] == "percent";
    if (percent) ++r.count;
    // "five" stays a word, but "five percent" becomes "5%" and "ten" becomes "10".
    if (value < 10 && fraction.empty() && !percent) {
        r.count = 1;  // said as a word, kept as one
        return r;
    }
    r.digits = std::to_string(value) + (fraction.empty() ? "" : "." + fraction) + (percent ? "%" : "");
    return r;
}

// Compares the entire word, so "What" opens a question and "what's" does not.
bool opensQuestion(const std::string& word) {
    static constexpr std::array<std::string_view, 9> words = {"what",  "why",   "how",   "who", "whom",
                                                              "whose", "which", "where", "when"};
    const std::string w = lowered(word);
    return std::find(words.begin(), words.end(), w) != words.end();
}

// Goes through QString so that an accented first letter is raised too; text that starts with a
// digit comes back unchanged.
std::string capitalised(const std::string& text) {
    QString s = QString::fromStdString(text);
    if (s.isEmpty() || !s[0].isLower()) return text;
    s[0] = s[0].toUpper();
    return s.toStdString();
}

bool endsSentence(const std::string& text) {
    return !text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?');
}

// One phrase, its words between two pauses.
void addPhrase(const std::vector<CaptionWord>& words, size_t from, size_t to, std::vector<CaptionWord>& out) {
    std::vector<std::string> low;
    // Lowered copies serve for matching only; words that are not numbers keep their recognised
    // spelling in the output.
    for (size_t i = from; i < to; ++i) low.push_back(lowered(words[i].text));
    const size_t first = out.size();
    for (size_t i = 0; i < low.size();) {
        const Reading r = readNumber(low, i);
        if (r.digits) {
            // The new word runs from the start of the first number word to the end of the last,
            // including a spoken "point" or "percent".
            out.push_back({*r.digits, words[from + i].start, words[from + i + r.count - 1].end});
            i += r.count;
            continue;
        }
        CaptionWord w = words[from + i];
        if (low[i] == "i" || low[i].starts_with("i'")) w.text = "I" + w.text.substr(1);
        out.push_back(std::move(w));
        ++i;
    }
    if (out.size() == first) return;
    const bool question = opensQuestion(words[from].text);
    out[first].text = capitalised(out[first].text);
    // Punctuation already present is kept, even after a question word.
    if (!endsSentence(out.back().text)) out.back().text += question ? "?" : ".";
}

}  // namespace

std::vector<CaptionWord> readable(const std::vector<CaptionWord>& words) {
    std::vector<CaptionWord> out;
    out.reserve(words.size());
    size_t from = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        // The last word closes its phrase by the first test, so words[i + 1] is never read past
        // the end.
        const bool closes = i + 1 == words.size() || words[i + 1].start - words[i].end >= phrasePause;
        if (!closes) continue;
        addPhrase(words, from, i + 1, out);
        from = i + 1;
    }
    return out;
}

}  // namespace vantrel::SpokenText
