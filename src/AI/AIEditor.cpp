#include "AI/AIEditor.h"

#include "AI/CacheStamp.h"
#include "Model/JsonFile.h"
#include "Model/Transcript.h"

namespace vantrel::AIEditor {

std::vector<CaptionWord> words(const Session& session, const Captioner::Progress& progress,
                               const Captioner::Engine& engine) {
    const auto voice = session.voiceURL();
    const auto cacheFile = session.directory / Transcript::fileName;
    const auto stampFile = CacheStamp::pathFor(cacheFile);
    const auto stamp = CacheStamp::of(voice);

    // Trusted only when it reads, holds words and was made from this voice file.
    if (auto cached = Transcript::load(session.directory); cached && !cached->empty() && stamp) {
        if (auto made = CacheStamp::load(stampFile); made && made->matches(*stamp)) return *cached;
    }

    auto heard = Captioner::transcribeWords(voice, progress, engine);
    // The stamp follows the words, so a stamp never vouches for older words.
    if (Transcript::save(session.directory, heard) && stamp) stamp->save(stampFile);
    return heard;
}

std::optional<ScreenMotion> screenMotion(const Session& session) {
    const auto video = session.directory / session.meta.video;
    const auto cacheFile = session.directory / ScreenMotion::fileName;
    const auto stampFile = CacheStamp::pathFor(cacheFile);
    const auto stamp = CacheStamp::of(video);

    // Trusted only when it reads and was made from this very video.
    if (auto text = JsonFile::readText(cacheFile, nullptr); text && stamp) {
        try {
            const Json j = JsonRead::parseDocument(*text);
            auto made = CacheStamp::load(stampFile);
            if (!j.is_discarded() && made && made->matches(*stamp)) return j.get<ScreenMotion>();
        } catch (const std::exception&) {}
    }

    auto measured = ScreenMotion::measure(video, session.meta.duration);
    if (measured && JsonFile::save(cacheFile, Json(*measured), "a motion value is not finite", nullptr) && stamp)
        stamp->save(stampFile);
    return measured;
}

}  // namespace vantrel::AIEditor
