/*
 * Finds cameras by opening the video nodes of a directory and asking each driver what it can do,
 * and microphones by running a private PulseAudio loop until the server's list ends or time is up.
 * Both of these queries block their caller. The asynchronous path runs the microphone query in a
 * background job and returns to the main thread with the result, where the waiting requests are
 * kept and answered. A request made during a query waits for the following one, so no answer is
 * older than its question.
 */
#include "Recording/SystemCaptureDevices.h"

#include "Platform/Core/BackgroundJobs.h"
#include "Platform/Core/MainThread.h"

#include <linux/videodev2.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vantrel {

std::vector<CaptureDevice> SystemCaptureDevices::cameras() { return listCameras(); }
// Blocks until the query ends. A query that failed looks like an empty list here; listMics passes
// the difference on.
std::vector<CaptureDevice> SystemCaptureDevices::mics() {
    return listMicrophones().value_or(std::vector<CaptureDevice>{});
}

// The listing under way and who waits for its answer. Shared with the
// listing's thread, so that it may end after these devices have gone.
struct SystemCaptureDevices::MicListing {
    using Answer = MicsAnswer;
    bool running = false;
    std::vector<Answer> answers;  // wait for the listing under way
    std::vector<Answer> next;     // asked after it began: wait for one that begins later

    // The waiters must be in `answers` before this is called. If A asks, and B and C ask while
    // that query runs, A gets its result and B and C share one second query.
    static void begin(const std::shared_ptr<MicListing>& listing) {
        listing->running = BackgroundJobs::start([listing](const BackgroundJobs::Stopped& stopped) {
            std::optional<std::vector<CaptureDevice>> mics = listMicrophones(stopped);
            if (stopped()) return;  // the application is going: nobody is left to tell
            runOnMainThread([listing, mics = std::move(mics)] {
                listing->running = false;
                // The lists are settled and the next query begun before any answer is called,
                // because an answer may itself call listMics and must then find `running` and both
                // lists up to date.
                const std::vector<Answer> answers = std::move(listing->answers);
                listing->answers = std::move(listing->next);
                listing->next.clear();
                if (!listing->answers.empty()) begin(listing);
                for (const Answer& a : answers) a(mics);
            });
        });
        if (!listing->running) listing->answers.clear();  // no application to answer on
    }
};

void SystemCaptureDevices::listMics(MicsAnswer answer) {
    if (!micListing_) micListing_ = std::make_shared<MicListing>();
    if (micListing_->running) {
        // What changed since the listing began is not in its answer.
        micListing_->next.push_back(std::move(answer));
        return;
    }
    micListing_->answers.push_back(std::move(answer));
    MicListing::begin(micListing_);
}

std::vector<CaptureDevice> SystemCaptureDevices::listCameras(const std::string& devDir) {
    std::vector<std::pair<int, CaptureDevice>> found;
    std::error_code ec;
    // With `ec`, a directory that is missing or stops reading ends the loop without throwing, and
    // the cameras found so far are returned.
    for (std::filesystem::directory_iterator it(devDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with("video")) continue;
        // "video" has five letters: "video10" leaves "10", while "video" alone or "video-x" is
        // skipped.
        const std::string digits = name.substr(5);
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        v4l2_capability cap{};
        const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
        ::close(fd);
        if (!ok) continue;
        // A camera node can capture frames; its metadata twin cannot.
        const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        // `capabilities` covers the whole physical device, so a metadata node could pass by it;
        // `device_caps` speaks for this node alone.
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) continue;
        const char* card = reinterpret_cast<const char*>(cap.card);
        // The driver's name field has a fixed size, so the length is bounded by it and not by a
        // terminator alone.
        CaptureDevice device{it->path().string(), std::string(card, strnlen(card, sizeof cap.card))};
        if (device.name.empty()) device.name = name;
        found.emplace_back(std::stoi(digits), std::move(device));
    }
    // Sorted as numbers: as text, video10 would come before video2.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CaptureDevice> out;
    for (auto& [n, d] : found) out.push_back(std::move(d));
    return out;
}

namespace {

struct SourceQuery {
    std::vector<CaptureDevice> devices;
    bool done = false;
    bool failed = false;  // the server ended the list with an error
};

// Runs inside pa_mainloop_dispatch, on the thread that waits for the query, so `query` needs no
// lock. Two sources make three calls: one for each with `eol` 0, then one without a source that
// ends the list.
void onSource(pa_context*, const pa_source_info* info, int eol, void* user) {
    auto* q = static_cast<SourceQuery*>(user);
    if (eol != 0 || !info) {
        q->done = true;
        q->failed = eol < 0;
        return;
    }
    if (info->monitor_of_sink != PA_INVALID_INDEX) return;  // the sound of an output, not a microphone
    CaptureDevice d{info->name ? info->name : "", info->description ? info->description : ""};
    if (d.name.empty()) d.name = d.id;
    if (!d.id.empty()) q->devices.push_back(std::move(d));
}

}  // namespace

// An empty list means the server answered and has no microphones; nothing means it could not be
// asked, failed, ran out of time or was stopped.
std::optional<std::vector<CaptureDevice>> SystemCaptureDevices::listMicrophones(const std::function<bool()>& stopped,
                                                                                double seconds) {
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return std::nullopt;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Vantrel");
    SourceQuery query;
    pa_operation* op = nullptr;
    // Connecting only begins here, and the loop below carries it on. The flag keeps a mere listing
    // from starting a sound server.
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!query.done && std::chrono::steady_clock::now() < deadline) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED || (stopped && stopped())) break;
            // The context stays ready in later rounds, so `op` also marks that the list was
            // already asked for.
            if (state == PA_CONTEXT_READY && !op) {
                op = pa_context_get_source_info_list(context, onSource, &query);
                if (!op) break;
            }
            // Waits at most 50,000 microseconds, so the deadline and `stopped` are looked at about
            // every 50 ms even when the server is silent.
            if (pa_mainloop_prepare(loop, 50'000) < 0 || pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                break;
        }
    }
    // The operation holds a pointer to the local `query`, so it is cancelled before this function
    // returns. The context goes before the loop it runs on.
    if (op) {
        pa_operation_cancel(op);
        pa_operation_unref(op);
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    // Sources that came before an error or the deadline are dropped, so that a partial list is not
    // taken for the whole.
    if (!query.done || query.failed) return std::nullopt;
    return std::move(query.devices);
}

}  // namespace vantrel
