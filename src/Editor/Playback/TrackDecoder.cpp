#include "Editor/Playback/TrackDecoder.h"

#include "Platform/Base/BatchThread.h"
#include "Platform/Media/MovieReader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>

namespace vantrel {

namespace {
// Times within this distance are the same instant (frame times are rounded
// through the stream's time base).
constexpr double kSame = 1e-6;
// Frames the source decodes on to reach a later time rather than seek: a
// seek decodes from the key frame before that time, which lies further
// back in any movie with key frames further apart.
constexpr size_t kWalkFrames = 8;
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

std::optional<TrackDecoder::Decoded> TrackDecoder::readNext() {
    auto f = source_->next();
    if (!f) return std::nullopt;
    return Decoded{*f, source_->picture()};
}

bool TrackDecoder::reach(double t) {
    if (!held_ || held_->frame.time > t + kSame) return false;
    if (ahead_ && ahead_->frame.time <= t + kSame) {
        // A time further on than the walk goes (a scrub step, the next stretch
        // after a cut) is sought at once: walking towards it first would decode
        // frames only to throw them away before the seek. The spacing of the
        // frames here, at least the stream's average, tells how far the walk
        // goes; where the frames lie closer further on, the walk still stops
        // after its frames and seeks.
        double spacing = ahead_->frame.time - held_->frame.time;
        if (info_.fps > 0) spacing = std::max(spacing, 1 / info_.fps);
        if (t - held_->frame.time >= double(kWalkFrames + 1) * spacing) return false;
    }
    for (size_t walked = 0; ahead_ && ahead_->frame.time <= t + kSame; ++walked) {
        if (walked == kWalkFrames) return false;
        step();
        ++walked_;
    }
    return held_ && ahead_;
}

bool TrackDecoder::seekTo(double t) {
    ++seeks_;
    held_.reset();
    ahead_.reset();
    if (!source_->seek(t)) return false;
    held_ = readNext();
    if (held_) ahead_ = readNext();
    return true;
}

void TrackDecoder::step() {
    held_ = std::move(ahead_);
    ahead_ = held_ ? readNext() : std::nullopt;
}

// The frame shown at a file time: the last one at or before it (the first for
// earlier times), exactly as the frame grabber names it. The source stays
// there, so that Play from this frame goes on without seeking again.
void TrackDecoder::decodeStill(const Request& r) {
    std::optional<Frame> frame;
    if (reach(r.time) || seekTo(r.time)) {
        if (held_) frame = Frame{held_->frame.time, 0, 0, r.number, held_->picture};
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
    for (const auto& e : r.plan.entries) {
        const double end = e.outStart + e.outLen;
        if (end <= r.time) continue;
        const double from = std::max(e.outStart, r.time);
        if (!e.fileStart) {
            if (!push(Frame{0, from, end, r.number, std::nullopt}, stop)) return;
            continue;
        }
        const double fileFrom = *e.fileStart + (from - e.outStart) * e.rate;
        const double fileEnd = *e.fileStart + e.outLen * e.rate;
        // Where the source already stands at or just before the stretch (the
        // paused frame, the end of the stretch before) it goes on without a
        // seek.
        if (!reach(fileFrom) && !seekTo(fileFrom)) {
            if (!push(Frame{0, from, end, r.number, std::nullopt}, stop)) return;
            continue;
        }
        if (!held_) {
            if (!push(Frame{0, from, end, r.number, std::nullopt}, stop)) return;
            continue;
        }
        // The first frame of the stretch shows from its start.
        double at = from;
        for (;;) {
            const double next = ahead_ && ahead_->frame.time < fileEnd - kSame
                                    ? e.outStart + (ahead_->frame.time - *e.fileStart) / e.rate
                                    : end;
            if (next > at + kSame || next >= end) {
                if (!push(Frame{held_->frame.time, at, std::max(next, at), r.number, held_->picture}, stop)) return;
            }
            if (!ahead_ || ahead_->frame.time >= fileEnd - kSame) break;
            at = std::max(next, from);
            step();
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
        // A queued frame knows how long it shows: the one for t + ahead is
        // there once a queued frame shows past it.
        if (!queue_.empty() && queue_.back().outEnd > t + std::max(0.0, ahead) + kSame) return true;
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

uint64_t TrackDecoder::seeks() const { return seeks_.load(); }

uint64_t TrackDecoder::walkedFrames() const { return walked_.load(); }

uint64_t TrackDecoder::decodedFrames() const {
    std::lock_guard lock(mutex_);
    return decoded_;
}

}  // namespace vantrel
