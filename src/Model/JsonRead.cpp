#include "Model/JsonRead.h"

#include <charconv>

namespace vantrel::JsonRead {

namespace {

bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// True when the number token is too large in magnitude for a double.
bool overflows(std::string_view token) {
    double value = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    (void)end;
    if (ec != std::errc::result_out_of_range) return false;
    auto e = token.find_first_of("eE");
    // A tiny number reads as zero; only a huge one is lost.
    return e == std::string_view::npos || e + 1 >= token.size() || token[e + 1] != '-';
}

}  // namespace

Json parseDocument(std::string_view text) {
    std::string patched;
    bool changed = false;
    size_t copiedUpTo = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t start = i;
            while (i < text.size() && isNumberChar(text[i])) ++i;
            std::string_view token = text.substr(start, i - start);
            std::string_view digits = token.front() == '-' ? token.substr(1) : token;
            if (!digits.empty() && overflows(digits)) {
                patched.append(text.substr(copiedUpTo, start - copiedUpTo));
                patched.append("\"non-finite number\"");
                copiedUpTo = i;
                changed = true;
            }
        } else {
            ++i;
        }
    }
    if (changed) {
        patched.append(text.substr(copiedUpTo));
        return Json::parse(patched, nullptr, /*allow_exceptions=*/false);
    }
    return Json::parse(text, nullptr, /*allow_exceptions=*/false);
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
