#pragma once
// Strict readers for the lists of the AI edit's documents: a value that is no
// list, or an element of the wrong type, makes the whole record unreadable.
#include "Model/JsonRead.h"

#include <string>
#include <vector>

namespace vantrel::JsonLists {

inline const Json& list(const Json& v, const char* key) {
    if (!v.is_array()) throw DecodeError(std::string("\"") + key + "\" is not a list");
    return v;
}

inline std::vector<std::string> texts(const Json& v, const char* key) {
    std::vector<std::string> out;
    out.reserve(list(v, key).size());
    for (const Json& e : v) {
        if (!e.is_string()) throw DecodeError(std::string("\"") + key + "\" holds something other than text");
        out.push_back(e.get<std::string>());
    }
    return out;
}

inline std::vector<double> numbers(const Json& v, const char* key) {
    std::vector<double> out;
    out.reserve(list(v, key).size());
    for (const Json& e : v) out.push_back(JsonRead::number(e, key));
    return out;
}

// Elements read by their own from_json.
template <class T>
std::vector<T> records(const Json& v, const char* key) {
    return list(v, key).get<std::vector<T>>();
}

}  // namespace vantrel::JsonLists
