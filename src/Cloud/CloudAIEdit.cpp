#include "Cloud/CloudAIEdit.h"

#include "Cloud/AudioChunks.h"
#include "Cloud/FrameSampler.h"
#include "Cloud/VantrelAccount.h"
#include "Platform/Base/Quitting.h"
#include "Platform/Media/AudioDecoder.h"
#include "Platform/Media/FrameGrabber.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace vantrel {

namespace fs = std::filesystem;
using CloudEditor::Error;
using CloudEditor::Failure;
using CloudEditor::Result;

namespace {

constexpr double kSignInWait = 10;   // seconds for the stored session to be read
constexpr size_t kBatchSize = 20;    // frames per watch request
constexpr double kMinSlack = 10;     // seconds a recording's stated length may differ from its media
constexpr double kSlackShare = 0.1;  // and the share of the media's length it may differ by
// How often a wait for the web service looks whether the process quits.
constexpr auto kQuitLook = std::chrono::milliseconds(100);

// One answer that a worker waits for; the first value set wins.
struct Slot {
    std::mutex m;
    std::condition_variable cv;
    std::optional<Result> result;

    void set(Result r) {
        std::lock_guard lock(m);
        if (result) return;
        result = std::move(r);
        cv.notify_all();
    }
    bool done() {
        std::lock_guard lock(m);
        return result.has_value();
    }
};

// A chunk file that goes whatever way the step leaves.
class TemporaryFile {
public:
    explicit TemporaryFile(std::optional<fs::path> path) : path_(std::move(path)) {}
    ~TemporaryFile() { remove(); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    void remove() {
        if (!path_) return;
        std::error_code ignored;
        fs::remove(*path_, ignored);
        path_.reset();
    }

private:
    std::optional<fs::path> path_;
};

std::string counted(const char* text, size_t i, size_t n) {
    if (n == 1) return std::string(text) + "\u2026";
    return std::string(text) + " (" + std::to_string(i) + " of " + std::to_string(n) + ")\u2026";
}

void say(const AIEditCloud::Progress& progress, const std::string& text) {
    if (progress) progress(text);
}

[[noreturn]] void fail(const char* message) { throw Error(Failure::server(message)); }

// Seconds of sound the file holds; nothing when it has none that reads.
std::optional<double> soundSeconds(const fs::path& file) {
    auto decoder = AudioDecoder::open(file.string(), AudioFormat{16000, 1});
    if (!decoder) return std::nullopt;
    const double seconds = decoder.value()->info().duration;
    if (!(seconds > 0) || !std::isfinite(seconds)) return std::nullopt;
    return seconds;
}

// A folder of the temporary folder that only this user can open (0700),
// removed with everything in it when the object goes.
class PrivateFolder {
public:
    static std::optional<PrivateFolder> make(const std::string& prefix) {
        std::string pattern = (fs::path(QDir::tempPath().toStdString()) / (prefix + "XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) return std::nullopt;
        return PrivateFolder(pattern);
    }
    PrivateFolder(PrivateFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    PrivateFolder& operator=(PrivateFolder&&) = delete;
    ~PrivateFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    explicit PrivateFolder(fs::path path) : path_(std::move(path)) {}
    fs::path path_;
};

}  // namespace

// The waits in progress, so that cancel() can end them.
struct CloudAIEdit::Waits {
    std::mutex m;
    std::vector<std::weak_ptr<Slot>> pending;

    void add(const std::shared_ptr<Slot>& slot) {
        std::lock_guard lock(m);
        std::erase_if(pending, [](const auto& w) { return w.expired(); });
        pending.push_back(slot);
    }
    void endAll() {
        std::vector<std::weak_ptr<Slot>> all;
        {
            std::lock_guard lock(m);
            all.swap(pending);
        }
        for (auto& w : all)
            if (auto slot = w.lock()) slot->set(Failure::server(stoppedMessage));
    }
};

namespace {

using Starter = std::function<void(VantrelAccount&, QObject* context, std::function<void(Result)> done)>;

// Runs `start` on the account's thread and waits up to `seconds` for what it
// hands to `done`; nothing when the time passed first.
std::optional<Result> await(const QPointer<VantrelAccount>& account, const std::atomic<bool>& stop,
                            CloudAIEdit::Waits& waits, Starter start, double seconds) {
    auto slot = std::make_shared<Slot>();
    waits.add(slot);
    if (stop.load()) return Result(Failure::server(CloudAIEdit::stoppedMessage));
    if (!account) return Result(Failure::server(CloudEditor::unreachableMessage));

    auto run = [account, slot, start = std::move(start)] {
        if (!account) return slot->set(Failure::server(CloudEditor::unreachableMessage));
        // The request's context: gone with the account, which ends the wait.
        auto* context = new QObject(account.data());
        QObject::connect(context, &QObject::destroyed,
                         [slot] { slot->set(Failure::server(CloudEditor::unreachableMessage)); });
        start(*account, context, [slot, context](Result r) {
            slot->set(std::move(r));
            context->deleteLater();
        });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    if (QThread::currentThread() == account->thread()) {
        // Blocking here would stop the very loop the answer needs.
        run();
        QEventLoop loop;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (slot->done() || stop.load() || Quitting::requested() || std::chrono::steady_clock::now() > deadline)
                loop.quit();
        });
        tick.start(20);
        if (!slot->done()) loop.exec();
    } else {
        QMetaObject::invokeMethod(account.data(), run, Qt::QueuedConnection);
        // The quit tells no condition: it is looked at every tenth of a second.
        std::unique_lock lock(slot->m);
        const auto answered = [&] { return slot->result.has_value() || stop.load() || Quitting::requested(); };
        while (!answered() && std::chrono::steady_clock::now() < deadline) slot->cv.wait_for(lock, kQuitLook, answered);
    }
    std::lock_guard lock(slot->m);
    if (slot->result) return slot->result;
    if (stop.load() || Quitting::requested()) return Result(Failure::server(CloudAIEdit::stoppedMessage));
    return std::nullopt;
}

}  // namespace

CloudAIEdit::CloudAIEdit(VantrelAccount& account)
    : account_(&account), stop_(std::make_shared<std::atomic<bool>>(false)), waits_(std::make_shared<Waits>()) {}

CloudAIEdit::~CloudAIEdit() { cancel(); }

void CloudAIEdit::cancel() {
    stop_->store(true);
    waits_->endAll();
}

bool CloudAIEdit::durationMatches(double metaDuration, double mediaDuration) {
    if (!(metaDuration > 0) || !std::isfinite(metaDuration)) return false;
    if (!(mediaDuration > 0) || !std::isfinite(mediaDuration)) return false;
    return std::abs(metaDuration - mediaDuration) <= std::max(kMinSlack, kSlackShare * mediaDuration);
}

Json CloudAIEdit::request(const std::string& path, const Json& body, const OnAccountThread& then) {
    Starter start = [path, body, then](VantrelAccount& account, QObject* context, std::function<void(Result)> done) {
        // What an answer shows on the account is for the user who asked: an
        // answer arriving after a sign-out, or after somebody else signed
        // in, changes nothing there.
        const auto asker = account.uid();
        CloudEditor::call(account, path, body, stepTimeout, context, [&account, then, done, asker](Result r) {
            if (then && asker && account.uid() == asker) then(account, r);
            done(std::move(r));
        });
    };
    auto result = await(account_, *stop_, *waits_, std::move(start), stepTimeout + waitMargin);
    if (!result) throw Error(Failure::server(CloudEditor::unreachableMessage));
    if (auto* failure = std::get_if<Failure>(&*result)) throw Error(*failure);
    return std::get<Json>(std::move(*result));
}

bool CloudAIEdit::signedIn() {
    Starter ask = [](VantrelAccount& account, QObject* context, std::function<void(Result)> done) {
        if (!account.restoring()) return done(Json(account.isSignedIn()));
        QObject::connect(&account, &VantrelAccount::restored, context,
                         [&account, done] { done(Json(account.isSignedIn())); });
    };
    const auto result = await(account_, *stop_, *waits_, std::move(ask), kSignInWait);
    const Json* answer = result ? std::get_if<Json>(&*result) : nullptr;
    return answer && answer->is_boolean() && answer->get<bool>();
}

AIEditCloud::Job CloudAIEdit::start(double duration, const fs::path& voice) {
    // A length no recording has, or a voice without sound to upload, is
    // refused before the service charges for it.
    if (!(duration > 0) || !std::isfinite(duration)) fail(CloudEditor::startFailedMessage);
    if (!soundSeconds(voice)) fail(CloudEditor::audioUnreadableMessage);
    const Json answer =
        request("start", Json{{"durationSeconds", duration}}, [](VantrelAccount& account, const Result& r) {
            // The new balance shows on the account as soon as the job exists.
            const Json* a = std::get_if<Json>(&r);
            if (!a) return;
            try {
                if (auto job = CloudEditor::startedJob(*a); job.balance) account.setCredits(job.balance);
            } catch (const Error&) {}
        });
    const auto job = CloudEditor::startedJob(answer);
    return Job{job.id, job.creditsUsed, job.balance ? std::optional<int64_t>(job.balance->total) : std::nullopt};
}

std::vector<HeardLine> CloudAIEdit::listen(const Job& job, const fs::path& voice, double duration,
                                           const std::optional<AudioLevels>& levels, const Progress& progress) {
    // The sound that exists is uploaded: all of it, or the stated length of
    // a longer one. A stated length that is no length is refused.
    const auto sound = soundSeconds(voice);
    if (!sound || !(duration > 0) || !std::isfinite(duration)) fail(CloudEditor::audioUnreadableMessage);
    const auto chunks = AudioChunks::boundaries(std::min(duration, *sound), levels);
    // The chunks wait in a folder only this user can open, so nobody else
    // can read the voice or take a chunk's name first.
    const auto folder = PrivateFolder::make(AudioChunks::filePrefix);
    if (!folder) fail(CloudEditor::audioUnreadableMessage);
    std::vector<HeardLine> lines;
    for (size_t i = 0; i < chunks.size(); ++i) {
        say(progress, counted("Listening to every word", i + 1, chunks.size()));
        if (stop_->load()) fail(stoppedMessage);
        QByteArray audio;
        {
            const auto path =
                AudioChunks::exportChunk(voice, chunks[i].start, chunks[i].end, folder->path(), stop_.get());
            TemporaryFile chunk(path);
            if (stop_->load()) fail(stoppedMessage);
            if (!path) fail(CloudEditor::audioUnreadableMessage);
            QFile file(QString::fromStdString(path->string()));
            if (!file.open(QIODevice::ReadOnly)) fail(CloudEditor::audioUnreadableMessage);
            audio = file.readAll();
            if (audio.isEmpty() || file.error() != QFileDevice::NoError) fail(CloudEditor::audioUnreadableMessage);
        }  // the chunk file is gone here, whatever happened above
        const Json answer = request("listen", Json{{"jobId", job.id},
                                                   {"audio", audio.toBase64().toStdString()},
                                                   {"format", "m4a"},
                                                   {"offset", chunks[i].start}});
        auto heard = CloudEditor::heardLines(answer);
        lines.insert(lines.end(), heard.begin(), heard.end());
    }
    return lines;
}

std::vector<Json> CloudAIEdit::watch(const Job& job, const Session& session, const std::optional<ScreenMotion>& motion,
                                     const Progress& progress) {
    const fs::path video = session.directory / session.meta.video;
    {
        auto grabber = FrameGrabber::open(video.string());
        if (!grabber || !durationMatches(session.meta.duration, grabber.value()->videoInfo().duration)) return {};
    }
    const auto moments = FrameSampler::times(session.meta, motion);
    const size_t batches = (moments.size() + kBatchSize - 1) / kBatchSize;
    std::vector<Json> result;
    size_t kept = 0;  // bytes of the moments kept, as JSON text
    for (size_t b = 0; b < batches; ++b) {
        if (stop_->load()) break;
        say(progress, counted("Watching the screen", b + 1, batches));
        const auto first = moments.begin() + std::ptrdiff_t(b * kBatchSize);
        const auto last = moments.begin() + std::ptrdiff_t(std::min(moments.size(), (b + 1) * kBatchSize));
        auto frames = FrameSampler::frames(video, std::vector<FrameSampler::Moment>(first, last));
        if (frames.empty()) continue;
        Json answer;
        try {
            answer = request("watch", Json{{"jobId", job.id}, {"frames", std::move(frames)}});
        } catch (const Error&) {
            continue;  // a batch the service refused is only missing from the plan
        }
        // Each answer is capped on its own; together they are capped too.
        if (auto it = answer.find("moments"); it != answer.end() && it->is_array())
            for (const auto& m : *it) {
                const size_t bytes = m.dump().size();
                if (kept + bytes > maxMomentBytes) return result;
                kept += bytes;
                result.push_back(m);
            }
    }
    return result;
}

ServerPlan CloudAIEdit::plan(const Job&, const Json& body) {
    const Json answer = request("plan", body);
    const auto member = answer.find("plan");
    try {
        return ServerPlan::fromMember(member == answer.end() ? nullptr : &*member);
    } catch (const ServerPlan::Unusable& e) {
        throw Error(Failure::server(e.what()));
    }
}

}  // namespace vantrel
