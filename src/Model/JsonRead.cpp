#include "Model/JsonRead.h"

#include <charconv>
#include <limits>

namespace vantrel::JsonRead {

namespace {

// Documents nest a few levels deep; anything far deeper is no document of ours,
// and copying or writing it would recurse once per level.
constexpr int kMaxDepth = 512;

// What stands in for a number too large for a double while the library parses
// the text: an object, so it is a value wherever a number is and nowhere else.
constexpr std::string_view kTooLargeKey{"\0number too large", 17};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the number that starts `s`, by JSON's own grammar
// (-?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?); 0 when none does.
size_t numberLength(std::string_view s) {
    size_t i = 0;
    auto digits = [&] {
        size_t from = i;
        while (i < s.size() && isDigit(s[i])) ++i;
        return i - from;
    };
    if (i < s.size() && s[i] == '-') ++i;
    if (i >= s.size() || !isDigit(s[i])) return 0;
    if (s[i] == '0') ++i;
    else digits();
    if (i < s.size() && s[i] == '.') {
        size_t dot = i++;
        if (digits() == 0) return dot;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t e = i++;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return e;
    }
    return i;
}

// True when a number (in JSON's grammar) is too large in magnitude for a
// double. A number too small reads as its nearest double (0 or a subnormal),
// as the library reads it.
bool tooLarge(std::string_view number) {
    double value = 0;
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc::result_out_of_range)
        return false;
    // Out of range one way or the other: its decimal exponent tells which.
    if (number.front() == '-') number.remove_prefix(1);
    const size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    const size_t dot = std::min(mantissa.find('.'), mantissa.size());
    const size_t firstNonZero = mantissa.find_first_not_of("0.");
    if (firstNonZero == std::string_view::npos) return false;
    long long exponent =
        static_cast<long long>(dot) - static_cast<long long>(firstNonZero) - (firstNonZero < dot ? 1 : 0);
    if (e != std::string_view::npos) {
        std::string_view text = number.substr(e + 1);
        const bool negative = text.front() == '-';
        if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
        long long written = 0;
        for (char c : text) written = std::min(written * 10 + (c - '0'), 1'000'000'000LL);
        exponent += negative ? -written : written;
    }
    return exponent > 0;
}

// Turns each stand-in back into a number that is not finite, which every
// reader of a value refuses as it refuses any other wrong value.
void restoreTooLarge(Json& j) {
    if (j.is_array()) {
        for (Json& e : j) restoreTooLarge(e);
    } else if (j.is_object()) {
        if (j.size() == 1 && j.begin().key() == kTooLargeKey && j.begin()->is_number()) {
            const bool negative = j.begin()->get<double>() < 0;
            j = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            return;
        }
        for (Json& e : j) restoreTooLarge(e);
    }
}

}  // namespace

Json parseDocument(std::string_view text) {
    // One pass over the text finds the numbers a double cannot hold and how
    // deep the document nests; the library's parser then decides whether the
    // text is JSON at all.
    std::string patched;
    bool anyTooLarge = false;
    size_t copiedUpTo = 0;
    int depth = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return Json(Json::value_t::discarded);
            ++i;
        } else if (c == ']' || c == '}') {
            --depth;
            ++i;
        } else if (c == '-' || isDigit(c)) {
            const size_t length = numberLength(text.substr(i));
            if (length == 0) {
                ++i;  // not a number: the parser refuses it
                continue;
            }
            if (tooLarge(text.substr(i, length))) {
                patched.append(text.substr(copiedUpTo, i - copiedUpTo));
                patched.append(c == '-' ? R"({"\u0000number too large":-1})" : R"({"\u0000number too large":1})");
                copiedUpTo = i + length;
                anyTooLarge = true;
            }
            i += length;
        } else {
            ++i;
        }
    }
    if (!anyTooLarge) return Json::parse(text, nullptr, /*allow_exceptions=*/false);
    patched.append(text.substr(copiedUpTo));
    Json doc = Json::parse(patched, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_discarded()) restoreTooLarge(doc);
    return doc;
}

bool allNumbersFinite(const Json& j) {
    switch (j.type()) {
        case Json::value_t::number_float: return std::isfinite(j.get<double>());
        case Json::value_t::array:
        case Json::value_t::object:
            for (const Json& e : j)
                if (!allNumbersFinite(e)) return false;
            return true;
        default: return true;
    }
}

}  // namespace vantrel::JsonRead
