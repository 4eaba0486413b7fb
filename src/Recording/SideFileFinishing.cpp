/*
 * Completes webcam and microphone files that a take's document still names by their recording
 * names. Each file is finished and test-read before its entry in the document changes, and one
 * save then covers both entries.
 */
#include "Recording/SideFileFinishing.h"

#include "Platform/Media/CaptureFile.h"
#include "Recording/TakeFinishing.h"

namespace vantrel::SideFileFinishing {

namespace fs = std::filesystem;

std::optional<std::string> finishedName(const std::string& named) {
    auto name = finishedSideFileName(named);
    // The document's rule and the writers' must name the same file.
    if (!name || CaptureFile::partialOf(*name).filename() != named) return std::nullopt;
    return name;
}

bool unfinished(const VantrelMeta& meta) {
    return (meta.webcam && finishedName(*meta.webcam)) || (meta.mic && finishedName(*meta.mic));
}

std::optional<fs::path> keptRecording(const fs::path& partial, bool audio) {
    if (!TakeFinishing::readsAsMedia(partial, audio)) return std::nullopt;
    return partial;
}

bool finishNamed(const fs::path& folder, VantrelMeta& meta, std::string* error, const std::function<bool()>& stopped) {
    bool changed = false, done = true;
    auto finishOne = [&](std::optional<std::string>& named, bool audio) {
        const auto name = named ? finishedName(*named) : std::nullopt;
        if (!name) return;
        const fs::path destination = folder / *name;
        std::error_code ec;
        // A finish that ended between putting the file in place and saving
        // the document needs only the document.
        if (fs::exists(CaptureFile::partialOf(destination), ec)) {
            // An empty string means success; other text is the reason for the failure.
            if (std::string why = CaptureFile::finish(destination, {}, stopped); !why.empty()) {
                if (error) *error = why;
                done = false;
                return;
            }
        }
        // The entry changes only once the destination reads, so a failure leaves the document
        // naming the recorded file.
        if (!TakeFinishing::readsAsMedia(destination, audio)) {
            if (error) *error = "neither " + *named + " nor " + *name + " reads";
            done = false;
            return;
        }
        named = *name;
        changed = true;
    };
    // The two files are independent: if the webcam fails and the microphone succeeds, the
    // microphone's new name is still saved and the result is false. If both fail, `error` holds
    // the microphone's reason.
    finishOne(meta.webcam, false);
    finishOne(meta.mic, true);
    if (changed && !meta.save(folder, error)) return false;
    return done;
}

}  // namespace vantrel::SideFileFinishing
