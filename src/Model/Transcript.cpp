#include "Model/Transcript.h"

#include "Platform/Base/AtomicFile.h"

namespace vantrel::Transcript {

std::optional<std::vector<CaptionWord>> load(const std::filesystem::path& folder, std::string* error) {
    std::string bytes;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(folder / fileName, ec) || !readWholeFile(folder / fileName, bytes)) {
        if (error) *error = "cannot read " + (folder / fileName).string();
        return std::nullopt;
    }
    Json doc = JsonRead::parseDocument(bytes);
    try {
        if (doc.is_discarded() || !doc.is_array()) throw DecodeError("the transcript is not a JSON list");
        std::vector<CaptionWord> words;
        words.reserve(doc.size());
        for (const Json& w : doc) words.push_back(w.get<CaptionWord>());
        return words;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

bool save(const std::filesystem::path& folder, const std::vector<CaptionWord>& words, std::string* error) {
    Json doc = words;
    if (!JsonRead::allNumbersFinite(doc)) {
        if (error) *error = "a word time is not finite";
        return false;
    }
    return tryWriteFileAtomically(folder / fileName, doc.dump(), error);
}

}  // namespace vantrel::Transcript
