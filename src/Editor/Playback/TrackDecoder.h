#pragma once
// One movie file of the preview, decoded on a thread of its own. A request is
// either a still (the frame shown at one file time, for a paused playhead) or
// a run (the frames of a playback plan from an output time on, into a small
// bounded queue the preview empties as the clock passes them). Every request
// replaces the one before: frames of an older request are dropped, never
// shown after a newer request's.
#include "Editor/Playback/PlayerFrame.h"
#include "Editor/Playback/PreviewComposition.h"
#include "Platform/Media/VideoInfo.h"
#include "Platform/Media/VideoSource.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vantrel {

class TrackDecoder {
public:
    static constexpr size_t kQueueFrames = 8;

    using Frame = PlayerFrame;

    // Nothing when the file has no readable video.
    static std::unique_ptr<TrackDecoder> open(const std::string& path, int decodeThreads = 0);
    ~TrackDecoder();
    TrackDecoder(const TrackDecoder&) = delete;
    TrackDecoder& operator=(const TrackDecoder&) = delete;

    const VideoInfo& info() const { return info_; }

    // Each returns the new request's number.
    uint64_t showStill(double fileTime);
    uint64_t run(PreviewComposition::Plan plan, double fromOut);
    // Ends the current request; the last frame shown stays.
    uint64_t halt();

    // The newest frame of the current run at output time `t` (earlier frames
    // are let go); for a still request, the still once it is decoded.
    std::optional<Frame> frameAt(double t);
    // The frame the last call of frameAt gave.
    std::optional<Frame> shown() const;
    // Waits (up to `seconds`) until the current request has decoded what
    // output time `t` shows, and for a run the frames up to `ahead` seconds
    // after it (or as many as the queue holds); false on time-out.
    bool waitUntilReady(double t, double seconds = 10, double ahead = 0);
    // Frames decoded by every request so far.
    uint64_t decodedFrames() const;
    // Times the file was sought (each costs decoding from the key frame
    // before the time sought).
    uint64_t seeks() const;
    // Frames decoded to walk on from the frame the source held to a later
    // request's time, instead of seeking there.
    uint64_t walkedFrames() const;
    // Frames of the current run decoded and waiting to be shown.
    size_t queuedFrames() const;
    // Frames of runs that frameAt let go without ever giving them (the clock
    // had passed them by the time they were asked for).
    uint64_t skippedFrames() const;

private:
    TrackDecoder() = default;
    struct Request {
        uint64_t number = 0;
        enum class Kind { none, still, run } kind = Kind::none;
        double time = 0;  // still: file time; run: output start
        PreviewComposition::Plan plan;
    };
    void loop(std::stop_token stop);
    void decodeStill(const Request& r);
    void decodeRun(const Request& r, std::stop_token stop);
    // The source's position, on the decoding thread: the last frame it gave
    // and the one after it. Kept from one request to the next, so that one
    // which goes on from there (Play from the paused frame, a stretch that
    // continues the one before) needs no second seek and decoding from the
    // key frame.
    struct Decoded {
        VideoSource::Frame frame;
        VideoSource::Picture picture;
    };
    // Decodes on from the held frame, when it lies at most a few frames
    // before file time t, to the frame shown at t; true when the source then
    // holds that frame and knows the one after it. A time further on is left
    // to a seek without decoding anything.
    bool reach(double t);
    // Seeks to the frame shown at t; false (holding nothing) when the file
    // cannot be searched.
    bool seekTo(double t);
    // Moves on by one frame: the frame after becomes the held one.
    void step();
    std::optional<Decoded> readNext();
    // Waits for room in the queue; false when the request was replaced.
    bool push(Frame frame, std::stop_token stop);
    bool current(uint64_t number) const { return request_.number == number; }
    uint64_t submit(Request r);

    VideoInfo info_;
    std::unique_ptr<VideoSource> source_;
    std::optional<Decoded> held_, ahead_;  // the source's position (decoding thread only)
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    Request request_;
    uint64_t taken_ = 0;  // the request number the thread works on
    std::deque<Frame> queue_;
    bool runEnded_ = false;
    std::optional<Frame> still_;
    std::optional<Frame> shown_;
    uint64_t decoded_ = 0;
    uint64_t skipped_ = 0;
    std::atomic<uint64_t> seeks_{0};
    std::atomic<uint64_t> walked_{0};
    std::jthread thread_;
};

}  // namespace vantrel
