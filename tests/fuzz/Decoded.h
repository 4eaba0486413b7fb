#pragma once
// Runs a decoder of the model over a fuzzed document: the value, or nothing
// when the decoder refuses the document as decoders do (a DecodeError or a
// JSON type error). Anything else escapes, and the fuzzer reports it.
#include "Model/JsonRead.h"

#include <optional>

namespace vantrel::fuzz {

template <class Decode>
auto decoded(Decode&& decode) -> std::optional<decltype(decode())> {
    try {
        return decode();
    } catch (const DecodeError&) {
        return std::nullopt;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

}  // namespace vantrel::fuzz
