#pragma once
// Reading and writing the JSON documents of a recording folder: the text of a
// document that must be there, and an atomic save that refuses numbers JSON
// cannot express.
#include "Model/JsonRead.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vantrel::JsonFile {

// The text of `file`; nothing, with "cannot read <file>" in `error`, when it
// is not a regular file or cannot be read.
std::optional<std::string> readText(const std::filesystem::path& file, std::string* error);

// The compact text of `doc`. A text value that is not valid UTF-8 is written
// with U+FFFD in place of each broken sequence, so writing never throws.
std::string text(const Json& doc);

// Writes `doc` to `file` atomically. A document holding a number that is not
// finite is not written: false, with `notFiniteError` in `error`; a failed
// write leaves the previous file intact and gives its reason.
bool save(const std::filesystem::path& file, const Json& doc, const char* notFiniteError, std::string* error);

}  // namespace vantrel::JsonFile
