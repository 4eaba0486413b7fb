#pragma once
// The AI edit's use of a recording's speech, with the analysis cached in the
// recording folder so that each recording is recognised once.
#include "AI/Captioner.h"
#include "Model/Session.h"

#include <vector>

namespace vantrel::AIEditor {

// The word timings of a recording's voice file (Session::voiceURL). They come
// from "transcript.json" when it holds words made from this very voice file;
// otherwise the voice is recognised and the cache rewritten (atomically; a
// failed write is ignored, the words are still returned). `progress` hears
// the stage texts of recognition, and nothing when the cache answers. Throws
// what Captioner::transcribeWords throws; no file is written then.
// Synchronous: run it off the main thread.
std::vector<CaptionWord> words(const Session& session, const Captioner::Progress& progress,
                               const Captioner::Engine& engine = {});

}  // namespace vantrel::AIEditor
