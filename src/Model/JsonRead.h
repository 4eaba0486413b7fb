#pragma once
// Strict readers for the keys of Vantrel's JSON documents. A key that is
// missing, has the wrong type, or holds a number that is not finite makes the
// record unreadable: they throw DecodeError, which callers turn into their own
// fallback (a default value, a dropped list element, "not a recording").
#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel {

using Json = nlohmann::json;

class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace JsonRead {

// Parses a document by the JSON grammar. A number too large for a double
// (1e999) reads as an infinite number, which every reader below refuses, so it
// costs its own key only instead of the whole document; a number too small
// reads as its nearest double (0 or a subnormal). Returns a discarded value
// (is_discarded()) when the text is not JSON or nests unreasonably deep.
Json parseDocument(std::string_view text);

// True when every number in the document is finite. JSON cannot express the
// others (a writer would turn them into null), so such a value is not saved.
bool allNumbersFinite(const Json& j);

inline const Json& required(const Json& j, const char* key) {
    if (!j.is_object()) throw DecodeError(std::string("expected an object holding \"") + key + "\"");
    auto it = j.find(key);
    if (it == j.end()) throw DecodeError(std::string("missing key \"") + key + "\"");
    return *it;
}

inline double number(const Json& v, const char* key) {
    if (!v.is_number()) throw DecodeError(std::string("\"") + key + "\" is not a number");
    double d = v.get<double>();
    if (!std::isfinite(d)) throw DecodeError(std::string("\"") + key + "\" is not a finite number");
    return d;
}

inline double requiredNumber(const Json& j, const char* key) { return number(required(j, key), key); }

// A whole number; a number written with a fraction of zero (1920.0) counts.
inline long long integer(const Json& v, const char* key) {
    if (v.is_number_unsigned() && v.get<unsigned long long>() > 9'000'000'000'000'000'000ULL)
        throw DecodeError(std::string("\"") + key + "\" is too large");
    if (v.is_number_integer()) return v.get<long long>();
    double d = number(v, key);
    if (d != std::floor(d) || d < -9.2e18 || d > 9.2e18)
        throw DecodeError(std::string("\"") + key + "\" is not a whole number");
    return static_cast<long long>(d);
}

inline long long requiredInteger(const Json& j, const char* key) { return integer(required(j, key), key); }

inline std::string requiredString(const Json& j, const char* key) {
    const Json& v = required(j, key);
    if (!v.is_string()) throw DecodeError(std::string("\"") + key + "\" is not a text");
    return v.get<std::string>();
}

inline bool requiredBool(const Json& j, const char* key) {
    const Json& v = required(j, key);
    if (!v.is_boolean()) throw DecodeError(std::string("\"") + key + "\" is not a boolean");
    return v.get<bool>();
}

// Optional keys: absent or null give nothing; a present value of the wrong
// type still throws.
inline std::optional<double> optionalNumber(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    return number(*it, key);
}

inline std::optional<std::string> optionalString(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw DecodeError(std::string("\"") + key + "\" is not a text");
    return it->get<std::string>();
}

}  // namespace JsonRead
}  // namespace vantrel
