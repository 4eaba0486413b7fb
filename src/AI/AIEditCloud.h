#pragma once
// How the AI edit pipeline reaches the web service's AI edit job. The cloud
// client implements it; the pipeline only sees these five steps.
//
// Every method is called on the pipeline's worker thread, one after another,
// and may block until the service answers. A step that fails throws; the
// pipeline passes the exception on unchanged, so its what() is the text the
// editor shows (out of credits, a server message, sign-in needed).
#include "AI/ScreenMotion.h"
#include "AI/ServerPlan.h"
#include "Audio/AudioLevels.h"
#include "Model/JsonRead.h"
#include "Model/Session.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// One line of speech the service heard.
struct HeardLine {
    double t{};  // seconds
    std::string text;
    std::optional<bool> abandoned;  // the speaker broke the line off
    bool operator==(const HeardLine&) const = default;
};

// "t" and "text" required, "abandoned" optional.
void to_json(Json& j, const HeardLine& l);
void from_json(const Json& j, HeardLine& l);

class AIEditCloud {
public:
    // A started job.
    struct Job {
        std::string id;                      // sent as "jobId" with the later steps
        int64_t creditsUsed{1};              // what the job costs
        std::optional<int64_t> creditsLeft;  // the balance after it started, when the service said
        bool operator==(const Job&) const = default;
    };

    using Progress = std::function<void(const std::string&)>;

    virtual ~AIEditCloud() = default;

    // Whether the account holds a stored sign-in. Must not block for long.
    virtual bool signedIn() = 0;

    // The "start" step for a recording of `duration` seconds whose voice is
    // `voice`. A voice without readable sound is refused before the service
    // is asked (and charges). When the answer carries a balance, it is shown
    // on the account (on the main thread) before this returns, and stays
    // shown whatever happens later, unless somebody else signed in meanwhile.
    virtual Job start(double duration, const std::filesystem::path& voice) = 0;

    // The "listen" step: uploads the sound of `voice` (the first `duration`
    // seconds, or all there is when it is shorter, as when the microphone
    // stopped early) and returns the heard lines in time order. `progress`
    // hears stage texts.
    virtual std::vector<HeardLine> listen(const Job& job, const std::filesystem::path& voice, double duration,
                                          const std::optional<AudioLevels>& levels, const Progress& progress) = 0;

    // The "watch" step: sends sampled screen frames (chosen with `motion`)
    // and returns the screen moments the service sent back, as they came.
    // Never throws: a failed batch adds nothing.
    virtual std::vector<Json> watch(const Job& job, const Session& session, const std::optional<ScreenMotion>& motion,
                                    const Progress& progress) = 0;

    // The "plan" step: posts `body` (time limit 300 s) and returns the
    // answer's "plan" member read with ServerPlan::fromMember, whose refusal
    // becomes the service's failure with the same text.
    virtual ServerPlan plan(const Job& job, const Json& body) = 0;
};

}  // namespace vantrel
