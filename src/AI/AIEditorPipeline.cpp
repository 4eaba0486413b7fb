// One whole planning run, from a recording to an edit plan.
#include "AI/AIEditor.h"

#include "Platform/Base/Quitting.h"

#include <cmath>

namespace vantrel::AIEditor {

namespace {

void say(const Captioner::Progress& progress, const char* text) {
    if (progress) progress(text);
}

// Words of a heard line: the pieces between single spaces that are not empty.
size_t wordCount(const std::string& text) {
    size_t n = 0, from = 0;
    while (from <= text.size()) {
        size_t to = text.find(' ', from);
        if (to == std::string::npos) to = text.size();
        if (to > from) ++n;
        from = to + 1;
    }
    return n;
}

// The cloud's counterpart of resolvedMode. It works from the heard lines instead of word timings,
// so the seconds of speech are estimated from a word count.
EditMode resolvedCloudMode(EditMode mode, const std::vector<HeardLine>& lines,
                           const std::optional<ScreenMotion>& motion, double duration) {
    if (mode != EditMode::auto_) return mode;
    size_t words = 0;
    for (const auto& l : lines) words += wordCount(l.text);
    // At 0.32 s a word, 100 words count as 32 s; in a recording of 120 s that is a share of 0.27,
    // which is little speech.
    const double heardSeconds = 0.32 * double(words);
    const bool littleSpeech = duration <= 0 || heardSeconds / duration < 0.3;
    // Gameplay needs all three: motion was measured, speech is sparse, and the screen moves more
    // than half the time. Without motion data the answer is balanced.
    return motion && littleSpeech && motion->movingShare() > 0.5 ? EditMode::gameplay : EditMode::balanced;
}

}  // namespace

// Gathers all the service needs to plan: what was heard, the local word timings as anchors, what
// was seen on screen, and the user's options. The mode sent is the one passed in, already resolved
// by plan, so that service and build work to the same one.
Json planRequestBody(const AIEditCloud::Job& job, const std::vector<HeardLine>& lines,
                     const std::vector<CaptionWord>& words, const std::vector<Json>& screen, const VantrelMeta& meta,
                     EditMode mode, const AIEditOptions& options, const std::optional<AudioLevels>& levels) {
    Json heard = Json::array();
    for (const auto& l : lines) {
        Json line{{"t", l.t}, {"text", l.text}};
        // The key is written only when the line was abandoned; a missing value and false both
        // leave it out.
        if (l.abandoned.value_or(false)) line["abandoned"] = true;
        heard.push_back(std::move(line));
    }
    Json anchors = Json::array();
    for (const auto& w : words) anchors.push_back({{"text", w.text}, {"start", w.start}, {"end", w.end}});

    Json body{{"jobId", job.id},
              {"lines", std::move(heard)},
              {"anchors", std::move(anchors)},
              {"screen", screen},
              {"duration", meta.duration},
              {"clicks", meta.clickTimestamps},
              {"mode", mode},
              {"notes", options.notes},
              {"wantAnimations", options.animations},
              {"wantChapters", options.chapters},
              {"wantZooms", options.zooms},
              {"cutFillers", options.removeFillers},
              {"cutRetakes", options.cutRetakes}};
    if (levels) {
        // Whole decibels, halves away from zero; an integer never reads "-0".
        std::vector<long long> db;
        db.reserve(levels->db.size());
        // A level of -42.5 becomes -43. Infinity and NaN have no whole number to round to, so they
        // are sent as -90.
        for (float v : levels->db) db.push_back(std::isfinite(v) ? std::llround(double(v)) : -90);
        body["levels"] = std::move(db);
    }
    return body;
}

// Runs the steps in order: measure, get words, then either plan locally or let the service listen,
// watch and plan. Quitting is checked between the long steps, so an app that is closing does not
// start the next one.
AIEditPlan plan(const Session& session, const EditorSettings& settings, const AIEditOptions& options,
                const Captioner::Progress& progress, const PlanServices& services) {
    const VantrelMeta& meta = session.meta;
    // Settled once, because both the error handling for words and the choice of planner depend on
    // it. The service pointer is tested before signedIn is called on it, and a recording without
    // sound always goes to the local planner.
    const bool cloud = options.useModel && services.cloud && meta.hasAudio && services.cloud->signedIn();

    say(progress, "Measuring the recording…");
    std::optional<AudioLevels> levels;
    if (meta.hasAudio) levels = AudioLevels::measure(session.voiceURL());
    Quitting::check();
    const auto motion = screenMotion(session);
    Quitting::check();

    std::vector<CaptionWord> heardWords;
    if (meta.hasAudio) {
        say(progress, "Getting word timings…");
        try {
            heardWords = words(session, progress, services.speech);
        } catch (...) {
            // Without words the cloud still plans from what it hears, and the
            // local planner from the screen; with neither the error stands.
            if (!cloud && !motion) throw;
        }
        // The catch above takes in every kind of exception, so ask again here before going on
        // without words.
        Quitting::check();
    }

    // Everything below needs the service; this path ends without using it.
    if (!cloud) return localPlan(heardWords, levels, motion, meta, settings, options);

    AIEditCloud& service = *services.cloud;
    const auto job = service.start(meta.duration, session.voiceURL());
    const auto lines = service.listen(job, session.voiceURL(), meta.duration, levels, progress);
    // The mode can be settled only after listening, since auto is judged by how much was heard.
    const EditMode mode = resolvedCloudMode(options.mode, lines, motion, meta.duration);
    Quitting::check();
    const auto screen = service.watch(job, session, motion, progress);
    Quitting::check();
    say(progress, "Planning the cut and checking it…");
    const auto serverPlan =
        service.plan(job, planRequestBody(job, lines, heardWords, screen, meta, mode, options, levels));

    // The answer is combined with the local measurements here: build adds silence cuts and speed
    // ranges that the service did not send.
    AIEditPlan result = build(serverPlan, mode, levels, motion, meta, settings, options);
    // build knows nothing of the job, so the credits are filled in afterwards.
    result.creditsUsed = job.creditsUsed;
    result.creditsLeft = job.creditsLeft;
    return result;
}

}  // namespace vantrel::AIEditor
