#pragma once
// The AI edit job steps of the fake web service: start, listen, watch and
// plan answer as scripted, and every upload is decoded the way the service
// would decode it (the voice chunk as M4A sound, the frames as JPEG) and kept
// for the test to check. Anything the service could not use is noted in
// problems().
#include "Cloud/FakeWebService.h"
#include "Model/JsonRead.h"

#include <functional>
#include <string>
#include <vector>

namespace vantrel::test {

class FakeAIJob {
public:
    struct Chunk {
        double offset = 0;
        int sampleRate = 0;
        int channels = 0;
        std::string codec;
        double seconds = 0;          // decoded length
        int64_t bytes = 0;           // of the M4A file
        std::vector<float> samples;  // decoded at 16 kHz mono
    };
    struct Frame {
        double t = 0;
        int width = 0, height = 0;
        std::optional<std::pair<double, double>> click;
    };

    static constexpr const char* startPath = "api/ai/v2/start";
    static constexpr const char* listenPath = "api/ai/v2/listen";
    static constexpr const char* watchPath = "api/ai/v2/watch";
    static constexpr const char* planPath = "api/ai/v2/plan";

    explicit FakeAIJob(FakeWebService& web);

    // Answers by call number (from 0); an index past the list repeats the last.
    std::vector<FakeWebService::Reply> startReplies, listenReplies, watchReplies, planReplies;

    // The next listen and watch answers are the first of their lists again.
    void restartReplies() { listens_ = watches_ = 0; }

    const std::vector<double>& startDurations() const { return startDurations_; }
    const std::vector<Chunk>& chunks() const { return chunks_; }
    const std::vector<std::vector<Frame>>& batches() const { return batches_; }
    const std::vector<Json>& planBodies() const { return planBodies_; }
    const std::vector<std::string>& problems() const { return problems_; }

    static FakeWebService::Reply json(const Json& body, int status = 200);
    // A plan answer that reads: one sure cut, a chapter pair, a title.
    static Json samplePlan();

private:
    FakeWebService::Reply reply(const std::vector<FakeWebService::Reply>& replies, size_t index) const;
    Json body(const FakeWebService::Request& r, const char* step);
    void decodeChunk(const Json& body);
    void decodeFrames(const Json& body);

    std::vector<double> startDurations_;
    std::vector<Chunk> chunks_;
    std::vector<std::vector<Frame>> batches_;
    std::vector<Json> planBodies_;
    std::vector<std::string> problems_;
    size_t listens_ = 0, watches_ = 0;
};

}  // namespace vantrel::test
