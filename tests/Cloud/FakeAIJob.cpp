/*
 * Registers one handler per job step on the fake web service; each handler checks the request
 * body, records what was uploaded and then picks the scripted answer. Checking and answering are
 * independent: a bad upload adds a line to problems_ but still gets its scripted reply, so a test
 * has to look at problems() itself. The call number that selects a reply comes from the recorded
 * durations or plan bodies for start and plan, and from the counters listens_ and watches_ for the
 * other two. The handlers run on the event loop, inside the web service's reading of a request.
 */
#include "Cloud/FakeAIJob.h"

#include "Platform/Media/AudioDecoder.h"

#include <QtCore/QByteArray>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <fstream>

namespace vantrel::test {

namespace {

// The limits the uploads are held to: pixels on a frame's longer side, frames in one watch
// request, and seconds of sound in one listen request.
constexpr int kMaxSide = 960;
constexpr size_t kMaxFrames = 20;
constexpr double kMaxChunk = 600;

// Strict standard Base64: no line breaks, no other alphabet.
std::optional<QByteArray> base64(const Json& value) {
    // A missing or non-text value ends up the same way as bad Base64, as no value. An empty string
    // does decode, to zero bytes, so callers that need content check for that too.
    if (!value.is_string()) return std::nullopt;
    const auto text = QByteArray::fromStdString(value.get<std::string>());
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

}  // namespace

// The handlers capture this object, so it has to outlive any request the web service still serves
// on these paths.
FakeAIJob::FakeAIJob(FakeWebService& web) {
    startReplies = {json({{"jobId", "job-1"},
                          {"creditsUsed", 2},
                          {"balance", {{"monthlyLimit", 10}, {"monthlyLeft", 4}, {"bonus", 1}, {"total", 5}}}})};
    listenReplies = {json({{"lines", Json::array({{{"t", 0.5}, {"text", "hello there"}}})}})};
    watchReplies = {json({{"moments", Json::array({{{"t", 1}, {"what", "a dialog"}}})}})};
    planReplies = {json({{"plan", samplePlan()}})};

    // The duration is recorded before the answer is chosen, so the size less one is this call's
    // index: the first start has one entry and gets reply 0.
    web.on(startPath, [this](const FakeWebService::Request& r) {
        const Json b = body(r, "start");
        if (b.contains("durationSeconds") && b["durationSeconds"].is_number())
            startDurations_.push_back(b["durationSeconds"].get<double>());
        else problems_.push_back("start without a numeric durationSeconds");
        return reply(startReplies, startDurations_.size() - 1);
    });
    // The upload is decoded first, so it is checked and kept even when the scripted answer is an
    // error.
    web.on(listenPath, [this](const FakeWebService::Request& r) {
        decodeChunk(body(r, "listen"));
        return reply(listenReplies, listens_++);
    });
    web.on(watchPath, [this](const FakeWebService::Request& r) {
        decodeFrames(body(r, "watch"));
        return reply(watchReplies, watches_++);
    });
    // body() gives an object even for a bad request, so each plan call adds one entry and the
    // index keeps step with the calls.
    web.on(planPath, [this](const FakeWebService::Request& r) {
        planBodies_.push_back(body(r, "plan"));
        return reply(planReplies, planBodies_.size() - 1);
    });
}

FakeWebService::Reply FakeAIJob::json(const Json& body, int status) {
    return FakeWebService::Reply::json(status, QByteArray::fromStdString(body.dump()));
}

// Times are in seconds. The cut from 2.0 to 3.0 lies after the last word, which ends at 1.3, and
// the second chapter at 4 needs a recording longer than that.
Json FakeAIJob::samplePlan() {
    return Json{
        {"tokens", Json::array({{{"text", "hello"}, {"start", 0.4}, {"end", 0.8}},
                                {{"text", "there"}, {"start", 0.9}, {"end", 1.3}}})},
        {"cuts",
         Json::array({{{"start", 2.0}, {"end", 3.0}, {"reason", "tangent"}, {"note", "off topic"}, {"sure", true}}})},
        {"overlays", Json::array()},
        {"zooms", Json::array()},
        {"chapters", Json::array({{{"time", 0}, {"title", "Start"}}, {{"time", 4}, {"title", "Middle"}}})},
        {"title", "A title"},
        {"summary", "A summary"},
        {"description", "A description"},
        {"tags", Json::array({"demo"})},
        {"review", Json::array()}};
}

// With two replies, calls 0, 1 and 5 get entries 0, 1 and 1. The empty list is handled first
// because size() - 1 would wrap around on it.
FakeWebService::Reply FakeAIJob::reply(const std::vector<FakeWebService::Reply>& replies, size_t index) const {
    if (replies.empty()) return FakeWebService::Reply::json(500, R"({"error":"not scripted"})");
    return replies[std::min(index, replies.size() - 1)];
}

// Problems are noted under the step's name and do not stop the request. A body that is not an
// object becomes an empty one, so callers can look up keys without checking again.
Json FakeAIJob::body(const FakeWebService::Request& r, const char* step) {
    const Json b = JsonRead::parseDocument(r.body.toStdString());
    if (!b.is_object()) {
        problems_.push_back(std::string(step) + ": body is not a JSON object");
        return Json::object();
    }
    // The start step is exempt because its answer is what hands out job-1. Later steps must send
    // that id back.
    if (std::string(step) != "start" && !(b.contains("jobId") && b["jobId"] == "job-1"))
        problems_.push_back(std::string(step) + ": wrong or missing jobId");
    // Header names are stored in lower case. Only the header's presence is checked here, not its
    // value.
    if (!r.headers.count("authorization")) problems_.push_back(std::string(step) + ": no token");
    return b;
}

// Adds exactly one Chunk per call on the paths that return, including the undecodable ones, so
// chunks() lines up with the listen calls.
void FakeAIJob::decodeChunk(const Json& b) {
    Chunk chunk;
    // A missing offset shows up as -1, which cannot be mistaken for a chunk starting at 0.
    chunk.offset = b.value("offset", -1.0);
    if (b.value("format", std::string()) != "m4a") problems_.push_back("listen: format is not m4a");
    const auto bytes = b.contains("audio") ? base64(b["audio"]) : std::nullopt;
    if (!bytes || bytes->isEmpty()) {
        problems_.push_back("listen: audio is not Base64");
        chunks_.push_back(std::move(chunk));
        return;
    }
    chunk.bytes = bytes->size();
    QTemporaryDir dir;
    const std::string path = dir.filePath("chunk.m4a").toStdString();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the decoder opens it.
    std::ofstream(path, std::ios::binary).write(bytes->constData(), bytes->size());
    auto decoder = AudioDecoder::open(path, AudioFormat{16000, 1});
    if (!decoder) {
        problems_.push_back("listen: audio does not decode: " + decoder.error().message);
    } else {
        const auto& info = decoder.value()->info();
        chunk.sampleRate = info.sampleRate;
        chunk.channels = info.channels;
        chunk.codec = info.codec;
        std::vector<float> block;
        // An empty block ends the sound. Output is requested at 16 kHz mono, so 192000 samples
        // give 12 s below.
        while (!(block = decoder.value()->read(16000)).empty())
            chunk.samples.insert(chunk.samples.end(), block.begin(), block.end());
        chunk.seconds = double(chunk.samples.size()) / 16000;
        if (chunk.sampleRate != 16000 || chunk.channels != 1 || chunk.codec != "aac")
            problems_.push_back("listen: not 16 kHz mono AAC");
        // The 0.1 s of slack allows for the padding AAC encoding adds: 600.05 s passes, 600.2 s is
        // noted.
        if (chunk.seconds > kMaxChunk + 0.1) problems_.push_back("listen: a chunk longer than 600 s");
    }
    chunks_.push_back(std::move(chunk));
}

void FakeAIJob::decodeFrames(const Json& b) {
    std::vector<Frame> batch;
    const auto it = b.find("frames");
    if (it == b.end() || !it->is_array()) {
        problems_.push_back("watch: no frames");
    } else {
        // Too many frames is only noted; the extra ones are still decoded and kept.
        if (it->size() > kMaxFrames) problems_.push_back("watch: more than 20 frames");
        for (const auto& f : *it) {
            Frame frame;
            frame.t = f.value("t", -1.0);
            const auto bytes = f.contains("jpeg") ? base64(f["jpeg"]) : std::nullopt;
            QImage image;
            // A frame that cannot be decoded stays in the batch with width and height 0, so
            // positions still match the request.
            if (!bytes || !image.loadFromData(*bytes, "JPEG")) {
                problems_.push_back("watch: a frame is not a JPEG");
            } else {
                frame.width = image.width();
                frame.height = image.height();
                // The longer side counts in either orientation: 960x540 and 540x960 pass, 1280x720
                // is noted.
                if (std::max(frame.width, frame.height) > kMaxSide) problems_.push_back("watch: a frame over 960 px");
            }
            // Without a click the optional stays empty; a click lacking a coordinate has -1 in its
            // place.
            if (auto c = f.find("click"); c != f.end())
                frame.click = std::pair{c->value("x", -1.0), c->value("y", -1.0)};
            batch.push_back(frame);
        }
    }
    // Stored even when empty, so there is one batch for each watch request handled.
    batches_.push_back(std::move(batch));
}

}  // namespace vantrel::test
