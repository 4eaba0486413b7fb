/*
 * Builds the run's empty library in two levels: a per-user parent that is kept if it already
 * exists, and a folder inside it that is deleted and made again. Work stops at the first failure
 * with a Refusal, and nothing inside the parent is touched until all its checks have passed.
 */
#include "Snapshot/ScratchLibrary.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::ScratchLibrary {

namespace fs = std::filesystem;

namespace {

std::string systemText(int error) { return std::strerror(error); }

}  // namespace

fs::path parentFolder(const fs::path& temporary, unsigned uid) {
    return temporary / ("vantrel-snapshot-" + std::to_string(uid));
}

std::variant<fs::path, Refusal> prepare() {
    const char* tmp = std::getenv("TMPDIR");
    return prepareIn(tmp && *tmp ? fs::path(tmp) : fs::path("/tmp"));
}

std::variant<fs::path, Refusal> prepareIn(const fs::path& temporary) {
    const unsigned uid = ::getuid();
    const fs::path parent = parentFolder(temporary, uid);
    const std::string name = parent.string();

    // EEXIST is accepted whatever holds the name, even a file or a link, so the lstat checks below
    // must decide whether it can be used.
    if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
        return Refusal{"cannot create " + name + ": " + systemText(errno)};
    struct stat st {};
    if (::lstat(parent.c_str(), &st) != 0) return Refusal{"cannot examine " + name + ": " + systemText(errno)};
    if (S_ISLNK(st.st_mode)) return Refusal{name + " is a link"};
    if (!S_ISDIR(st.st_mode)) return Refusal{name + " is not a folder"};
    if (st.st_uid != uid) return Refusal{name + " belongs to another user (uid " + std::to_string(st.st_uid) + ")"};
    // 077 covers the group and other bits: 0700 leaves 0, while 0750 leaves 050 and is refused.
    if ((st.st_mode & 077) != 0) return Refusal{name + " is open to other users"};

    // Nobody else can write in the parent, so what lies in it stays what we
    // look at; remove_all deletes links themselves, never what they point to.
    const fs::path library = parent / libraryName;
    std::error_code ec;
    fs::remove_all(library, ec);
    if (ec) return Refusal{"cannot remove the earlier " + library.string() + ": " + ec.message()};
    // EEXIST is a failure here, because the name was just removed.
    if (::mkdir(library.c_str(), 0700) != 0)
        return Refusal{"cannot create " + library.string() + ": " + systemText(errno)};
    return library;
}

}  // namespace vantrel::ScratchLibrary
