#pragma once
// The recordings library of one snapshot run: an empty folder that the run
// owns, so that its synthetic recording and copies are the only recordings it
// lists. It lives in a folder of this user's own, "vantrel-snapshot-<uid>" in
// $TMPDIR (else /tmp), readable by nobody else; that folder is checked before
// anything inside it is touched, because a shared temporary folder lets any
// user put a link or a folder of theirs under a name we would use.
#include <filesystem>
#include <string>
#include <variant>

namespace vantrel::ScratchLibrary {

inline constexpr const char* libraryName = "vantrel-snapshot-library";

// Why the library could not be made, for the "FAIL scratch library: " line.
struct Refusal {
    std::string why;
};

// The per-user parent folder for a temporary folder and user id.
std::filesystem::path parentFolder(const std::filesystem::path& temporary, unsigned uid);

// Makes the parent when it is missing (mode 0700), checks it without following
// links (a real folder, owned by this user, closed to others), then removes
// any earlier library inside it (links are removed, never followed) and makes
// it afresh. Returns the library folder, or why nothing was done.
std::variant<std::filesystem::path, Refusal> prepare();
// The same under a given temporary folder, for tests.
std::variant<std::filesystem::path, Refusal> prepareIn(const std::filesystem::path& temporary);

}  // namespace vantrel::ScratchLibrary
