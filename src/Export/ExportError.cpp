/*
 * Turns export error codes into the text people see and into VantrelError values, and recognises
 * such values again by their code.
 */
#include "Export/ExportError.h"

namespace vantrel {

const char* message(ExportError e) {
    switch (e) {
        case ExportError::cancelled: return "Export cancelled";
        case ExportError::noVideoTrack: return "The recording has no video track";
        case ExportError::unreadableRecording: return "Could not read the recording";
        case ExportError::cannotStartWriting: return "Could not start writing";
        case ExportError::cannotWriteVideoFrame: return "Could not write a video frame";
        case ExportError::cannotWriteAudio: return "Could not write audio";
        case ExportError::failedWhileFinishing: return "Export failed while finishing";
        case ExportError::cannotPrepareAudio: return "Could not prepare the audio";
        case ExportError::cannotCreateGif: return "Could not create the GIF";
        case ExportError::cannotFinishGif: return "Could not finish the GIF";
    }
    // Reached only by a value outside the enumerators; with no default case above, compilers can
    // warn when a new enumerator lacks its text.
    return "Export failed";
}

VantrelError exportError(ExportError e, const std::string& detail) {
    std::string text = message(e);
    if (!detail.empty()) text += " (" + detail + ")";
    return VantrelError(static_cast<int>(e), std::move(text));
}

// An empty optional gives false. Only the code is compared, so an appended detail makes no
// difference.
bool isExportError(const std::optional<VantrelError>& error, ExportError e) {
    return error && error->code() == static_cast<int>(e);
}

}  // namespace vantrel
