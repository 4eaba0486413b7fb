#pragma once
// Readers for documents that repair themselves key by key: a key that is
// missing or null keeps its default, a key that holds something unreadable
// (a wrong type, a text that names no case, a number that is not finite, a
// record without a required key) keeps its default too and is noted, so the
// caller can keep the original file aside before it is overwritten.
#include "Model/EditorEnums.h"
#include "Model/JsonRead.h"

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace vantrel::LenientRead {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// Reads one value strictly as T; throws on anything unreadable.
template <class T>
T decode(const Json& v, const char* key) {
    if constexpr (std::is_same_v<T, double>) {
        return JsonRead::number(v, key);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) throw DecodeError(std::string("\"") + key + "\" is not a boolean");
        return v.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) throw DecodeError(std::string("\"") + key + "\" is not a text");
        return v.get<std::string>();
    } else if constexpr (IsVector<T>::value) {
        if (!v.is_array()) throw DecodeError(std::string("\"") + key + "\" is not a list");
        T out;
        out.reserve(v.size());
        for (const Json& e : v) out.push_back(decode<typename T::value_type>(e, key));
        return out;
    } else {
        return v.get<T>();  // enumerations and records, by their own strict rules
    }
}

class Reader {
public:
    Reader(const Json& object, std::vector<std::string>* repairs) : object_(object), repairs_(repairs) {}

    // Missing or null: `out` keeps its value. Unreadable: `out` keeps its value
    // and the key is noted. Returns true when a value was read.
    template <class T>
    bool read(const char* key, T& out) {
        const Json* v = find(key);
        if (!v) return false;
        try {
            out = decode<T>(*v, key);
            return true;
        } catch (const std::exception& e) {
            note(key, e.what());
            return false;
        }
    }

    // Missing, null or unreadable: absent (unreadable is noted).
    template <class T>
    bool read(const char* key, std::optional<T>& out) {
        out.reset();
        T value{};
        if (!read(key, value)) return false;
        out = std::move(value);
        return true;
    }

    // A list whose unreadable elements are dropped one by one, so that one bad
    // element never costs the others. A value that is no list keeps `out`.
    template <class T>
    void readEach(const char* key, std::vector<T>& out,
                  T (*element)(const Json&, std::vector<std::string>*) = nullptr) {
        const Json* v = find(key);
        if (!v) return;
        if (!v->is_array()) {
            note(key, "not a list");
            return;
        }
        std::vector<T> list;
        list.reserve(v->size());
        for (const Json& e : *v) {
            try {
                list.push_back(element ? element(e, repairs_) : decode<T>(e, key));
            } catch (const std::exception& ex) {
                note(key, std::string("dropped an element: ") + ex.what());
            }
        }
        out = std::move(list);
    }

    void note(const char* key, const std::string& why) {
        if (repairs_) repairs_->push_back(std::string("\"") + key + "\": " + why);
    }

    std::vector<std::string>* repairs() const { return repairs_; }

private:
    const Json* find(const char* key) const {
        auto it = object_.find(key);
        if (it == object_.end() || it->is_null()) return nullptr;
        return &*it;
    }

    const Json& object_;
    std::vector<std::string>* repairs_;
};

}  // namespace vantrel::LenientRead
