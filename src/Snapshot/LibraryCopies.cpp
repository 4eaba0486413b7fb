// Two more recordings beside the synthetic one, so that the home window lists
// several: folders whose movies are links to the synthetic recording's and
// whose metadata is a copy of its own.
#include "Library/Library.h"
#include "Snapshot/SnapshotHarness.h"
#include "Snapshot/SnapshotSteps.h"

namespace vantrel::SnapshotHarness {

namespace fs = std::filesystem;

void addLibraryCopies(const Session& session, const fs::path& library) {
    for (const char* name : {"20261011-181500", "20261009-120000"}) {
        const fs::path folder = library / name;
        try {
            fs::create_directories(folder);
            fs::create_symlink(session.directory / session.meta.video, folder / session.meta.video);
            if (session.meta.webcam)
                fs::create_symlink(session.directory / *session.meta.webcam, folder / *session.meta.webcam);
            fs::copy_file(session.directory / VantrelMeta::fileName, folder / VantrelMeta::fileName);
        } catch (const fs::filesystem_error& e) {
            log("library copy " + std::string(name) + ": " + e.code().message());
        }
    }
    Library::shared().setSessions(Session::listRecent(Library::recentLimit));
    log("library: " + std::to_string(Library::shared().sessions().size()) + " recording(s) in " + library.string());
}

}  // namespace vantrel::SnapshotHarness
