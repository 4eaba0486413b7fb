#pragma once
// A live camera: a V4L2 device read through libavdevice, or (for tests and
// machines without a camera) a libavdevice "lavfi" test picture behind the
// same interface. One reader thread decodes each frame into 4:2:0 planes,
// stamps it with the host-clock time it arrived at, and hands it to every
// sink. A device usually refuses a second opener, so the preview and the
// recorder share one source through acquire().
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {

// One decoded camera picture in 4:2:0 planes; cheap to copy (shared).
class CameraFrame {
public:
    int width() const;
    int height() const;
    // The picture as RGB at `size` (aspect kept by cropping the middle).
    QImage toImage(QSize size) const;

    struct Impl;
    std::shared_ptr<const Impl> d;
};

class CameraSource {
public:
    struct Input {
        std::string format;  // "v4l2" or "lavfi"
        std::string url;     // the device path, or the filter graph of a test picture
        std::vector<std::pair<std::string, std::string>> options;
        bool operator==(const Input&) const = default;
    };
    // A V4L2 device, asked for 1280x720 (the device may choose another size).
    static Input v4l2(const std::string& device);
    // A generated picture: a libavfilter graph such as "testsrc2=s=640x360:r=30,realtime".
    static Input lavfi(const std::string& graph);

    struct Failure {
        enum class Kind { notFound, busy, other };
        Kind kind{};
        std::string message;  // the system's words
    };
    // What an error code of opening a device means to the user.
    static Failure::Kind classify(int averror);

    // The running source of `input` when one exists, else a newly opened one.
    static std::shared_ptr<CameraSource> acquire(const Input& input, Failure* failure = nullptr);
    ~CameraSource();
    CameraSource(const CameraSource&) = delete;
    CameraSource& operator=(const CameraSource&) = delete;

    // Called on the reader thread for every frame; keep it short.
    using FrameSink = std::function<void(const CameraFrame& frame, double hostTime)>;
    // Called once on the reader thread when the camera stops delivering for good.
    using LostSink = std::function<void(const std::string& reason)>;
    int addSink(FrameSink frames, LostSink lost = {});
    // After it returns, the sink is no longer called.
    void removeSink(int id);

    bool isLost() const { return lost_.load(); }
    QSize frameSize() const { return size_; }
    const Input& input() const { return input_; }

    struct Impl;

private:
    CameraSource() = default;
    void run();

    Input input_;
    QSize size_;
    std::unique_ptr<Impl> d_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> lost_{false};
    std::recursive_mutex sinksMutex_;
    std::map<int, std::pair<FrameSink, LostSink>> sinks_;
    int nextSink_ = 1;
    std::thread thread_;
};

}  // namespace vantrel
