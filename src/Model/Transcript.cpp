/*
 * Reads and writes a recording's word timings as one JSON list in its folder.
 */
#include "Model/Transcript.h"

#include "Model/JsonFile.h"

namespace vantrel::Transcript {

std::optional<std::vector<CaptionWord>> load(const std::filesystem::path& folder, std::string* error) {
    const auto bytes = JsonFile::readText(folder / fileName, error);
    if (!bytes) return std::nullopt;
    Json doc = JsonRead::parseDocument(*bytes);
    try {
        // Thrown so that a wrong document and a bad word end in the same catch, which fills error
        // when one is given.
        if (doc.is_discarded() || !doc.is_array()) throw DecodeError("the transcript is not a JSON list");
        std::vector<CaptionWord> words;
        words.reserve(doc.size());
        // One word that does not decode fails the whole load; no partial list is returned.
        for (const Json& w : doc) words.push_back(w.get<CaptionWord>());
        return words;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

bool save(const std::filesystem::path& folder, const std::vector<CaptionWord>& words, std::string* error) {
    return JsonFile::save(folder / fileName, Json(words), "a word time is not finite", error);
}

}  // namespace vantrel::Transcript
