/*
 * Reads a document's text whole and writes one back in compact form, reporting failure through the
 * return value and an optional error text.
 */
#include "Model/JsonFile.h"

#include "Platform/Base/AtomicFile.h"

#include <system_error>

namespace vantrel::JsonFile {

std::optional<std::string> readText(const std::filesystem::path& file, std::string* error) {
    std::string bytes;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || !readWholeFile(file, bytes)) {
        if (error) *error = "cannot read " + file.string();
        return std::nullopt;
    }
    return bytes;
}

std::string text(const Json& doc) { return doc.dump(-1, ' ', false, Json::error_handler_t::replace); }

bool save(const std::filesystem::path& file, const Json& doc, const char* notFiniteError, std::string* error) {
    // Has to come before the dump, which would turn an infinity into null without failing.
    if (!JsonRead::allNumbersFinite(doc)) {
        if (error) *error = notFiniteError;
        return false;
    }
    return tryWriteFileAtomically(file, text(doc), error);
}

}  // namespace vantrel::JsonFile
