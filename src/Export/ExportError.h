#pragma once
// The ways an export ends without a file, each with its code (domain
// "Vantrel") and the message people see. Tests and callers compare the names.
#include "Platform/Base/VantrelError.h"

#include <optional>
#include <string>

namespace vantrel {

enum class ExportError {
    cancelled = 10,
    noVideoTrack = 11,
    unreadableRecording = 12,
    cannotStartWriting = 13,
    cannotWriteVideoFrame = 14,
    cannotWriteAudio = 15,
    failedWhileFinishing = 16,
    cannotPrepareAudio = 17,
    cannotCreateGif = 18,
    cannotFinishGif = 19,
};

// The message of each error, from one table.
const char* message(ExportError e);

// The error as it crosses the interface; `detail`, when given, follows the
// message in parentheses.
VantrelError exportError(ExportError e, const std::string& detail = {});

// Whether `error` is that export error.
bool isExportError(const std::optional<VantrelError>& error, ExportError e);

}  // namespace vantrel
