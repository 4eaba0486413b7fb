#include "Editor/TrackDecoder.h"

#include "Platform/Base/BatchThread.h"
#include "Platform/Media/MovieReader.h"

#include <chrono>
#include <cmath>
#include <future>

namespace vantrel {

namespace {
// Times within this distance are the same instant (frame times are rounded
// through the stream's time base).
constexpr double kSame = 1e-6;
}  // namespace

std::unique_ptr<TrackDecoder> TrackDecoder::open(const std::string& path, int decodeThreads) {
    auto reader = MovieReader::open(path);
    if (!reader) return nullptr;
    std::unique_ptr<TrackDecoder> d(new TrackDecoder());
    d->info_ = reader.value()->videoInfo();
    // The decoder opens on the decoding thread, so that the threads it starts
    // are batch work like that thread: decoding runs ahead of the clock and
    // never needs to interrupt the interface thread that takes its frames.
    std::promise<bool> opened;
    auto ok = opened.get_future();
    d->thread_ =
        std::jthread([raw = d.get(), path, decodeThreads, opened = std::move(opened)](std::stop_token stop) mutable {
            markBatchThread();
            if (auto source = VideoSource::open(path, decodeThreads)) raw->source_ = std::move(source.value());
            const bool usable = bool(raw->source_);
            opened.set_value(usable);
            if (usable) raw->loop(stop);
        });
    if (!ok.get()) return nullptr;
    return d;
}

TrackDecoder::~TrackDecoder() {
    thread_.request_stop();
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

uint64_t TrackDecoder::submit(Request r) {
    {
        std::lock_guard lock(mutex_);
        r.number = request_.number + 1;
        request_ = std::move(r);
        queue_.clear();
        runEnded_ = false;
        still_.reset();
    }
    changed_.notify_all();
    return request_.number;
}

uint64_t TrackDecoder::showStill(double fileTime) {
    Request r;
    r.kind = Request::Kind::still;
    r.time = fileTime;
    return submit(std::move(r));
}

uint64_t TrackDecoder::run(PreviewComposition::Plan plan, double fromOut) {
    Request r;
    r.kind = Request::Kind::run;
    r.time = fromOut;
    r.plan = std::move(plan);
    return submit(std::move(r));
}

uint64_t TrackDecoder::halt() { return submit({}); }

void TrackDecoder::loop(std::stop_token stop) {
    for (;;) {
        Request r;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, stop, [&] { return request_.number != taken_; });
            if (stop.stop_requested()) return;
            r = request_;  // a copy: the next request may arrive while this one decodes
            taken_ = r.number;
        }
        if (r.kind == Request::Kind::still) decodeStill(r);
        else if (r.kind == Request::Kind::run) decodeRun(r, stop);
    }
}

// The frame shown at a file time: the last one at or before it (the first for
// earlier times), exactly as the frame grabber names it.
void TrackDecoder::decodeStill(const Request& r) {
    std::optional<Frame> frame;
    if (source_->seek(r.time)) {
        if (auto f = source_->next()) frame = Frame{f->time, 0, 0, r.number, source_->picture()};
    }
    std::lock_guard lock(mutex_);
    ++decoded_;
    if (!current(r.number)) return;
    if (frame) still_ = std::move(frame);
    runEnded_ = true;
    changed_.notify_all();
}

bool TrackDecoder::push(Frame frame, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    ++decoded_;
    changed_.wait(lock, stop, [&] { return !current(frame.request) || queue_.size() < kQueueFrames; });
    if (stop.stop_requested() || !current(frame.request)) return false;
    queue_.push_back(std::move(frame));
    changed_.notify_all();
    return true;
}

// Walks the plan from the request's output time: each stretch of the file
// starts with the frame shown at its first file time, then every later frame
// until the stretch ends; an empty stretch is one frame without a picture.
void TrackDecoder::decodeRun(const Request& r, std::stop_token stop) {
    const auto& entries = r.plan.entries;
    // The last frame decoded and the one after it, kept across stretches so a
    // stretch that continues where the previous one ended needs no seek.
    std::optional<VideoSource::Frame> held, ahead;
    std::optional<VideoSource::Picture> heldPicture, aheadPicture;
    for (const auto& e : entries) {
        const double end = e.outStart + e.outLen;
        if (end <= r.time) continue;
        const double from = std::max(e.outStart, r.time);
        if (!e.fileStart) {
            if (!push(Frame{0, from, end, r.number, std::nullopt}, stop)) return;
            continue;
        }
        const double fileFrom = *e.fileStart + (from - e.outStart) * e.rate;
        const double fileEnd = *e.fileStart + e.outLen * e.rate;
        const bool continues = held && ahead && held->time <= fileFrom + kSame && ahead->time > fileFrom + kSame;
        if (!continues) {
            if (!source_->seek(fileFrom)) {
                if (!push(Frame{0, from, end, r.number, std::nullopt}, stop)) return;
                continue;
            }
            held = source_->next();
            heldPicture = held ? std::optional(source_->picture()) : std::nullopt;
            ahead = held ? source_->next() : std::nullopt;
            aheadPicture = ahead ? std::optional(source_->picture()) : std::nullopt;
        }
        if (!held) {
            if (!push(Frame{0, from, end, r.number, std::nullopt}, stop)) return;
            continue;
        }
        // The first frame of the stretch shows from its start.
        double at = from;
        for (;;) {
            const double next =
                ahead && ahead->time < fileEnd - kSame ? e.outStart + (ahead->time - *e.fileStart) / e.rate : end;
            if (next > at + kSame || next >= end) {
                if (!push(Frame{held->time, at, std::max(next, at), r.number, heldPicture}, stop)) return;
            }
            if (!ahead || ahead->time >= fileEnd - kSame) break;
            at = std::max(next, from);
            held = ahead;
            heldPicture = aheadPicture;
            ahead = source_->next();
            aheadPicture = ahead ? std::optional(source_->picture()) : std::nullopt;
            if (stop.stop_requested()) return;
            {
                std::lock_guard lock(mutex_);
                if (!current(r.number)) return;
            }
        }
    }
    std::lock_guard lock(mutex_);
    if (current(r.number)) runEnded_ = true;
    changed_.notify_all();
}

std::optional<TrackDecoder::Frame> TrackDecoder::frameAt(double t) {
    std::lock_guard lock(mutex_);
    if (request_.kind == Request::Kind::still) {
        if (still_) shown_ = still_;
        return shown_;
    }
    bool freed = false;
    while (!queue_.empty() && queue_.front().outTime <= t + kSame) {
        if (freed) ++skipped_;
        shown_ = std::move(queue_.front());
        queue_.pop_front();
        freed = true;
    }
    if (freed) changed_.notify_all();
    return shown_;
}

std::optional<TrackDecoder::Frame> TrackDecoder::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

bool TrackDecoder::waitUntilReady(double t, double seconds, double ahead) {
    std::unique_lock lock(mutex_);
    const uint64_t number = request_.number;
    auto ready = [&] {
        if (!current(number)) return true;
        if (runEnded_) return true;
        if (request_.kind == Request::Kind::still) return bool(still_);
        if (request_.kind == Request::Kind::none) return true;
        // The frame for t is known once a later one (or a full queue) follows it.
        if (!queue_.empty() && queue_.back().outTime > t + std::max(0.0, ahead) + kSame) return true;
        return queue_.size() >= kQueueFrames;
    };
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), ready);
}

size_t TrackDecoder::queuedFrames() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

uint64_t TrackDecoder::skippedFrames() const {
    std::lock_guard lock(mutex_);
    return skipped_;
}

uint64_t TrackDecoder::decodedFrames() const {
    std::lock_guard lock(mutex_);
    return decoded_;
}

}  // namespace vantrel
