#pragma once
// Fresh identifiers for everything stored (overlays, saved looks, automatic
// zoom markers): a random UUID in its 36-character form, upper-case
// hexadecimal in groups of 8-4-4-4-12.
#include <string>

namespace vantrel {

std::string newUuidString();

}  // namespace vantrel
