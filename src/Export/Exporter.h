#pragma once
// One export run: a recording and a copy of its edit become a finished file,
// an H.264 movie with AAC sound in an MP4 container or a looping animated GIF.
//
// The MP4 is made by a pipeline, not a loop: one thread decodes the screen
// video (and the webcam movie) and picks the frames that are written, several
// threads compose them at once (each with a FrameRenderer of its own, all
// sharing the process-wide sprite caches) and convert them to the encoder's
// planes, and the run's own thread feeds them in order to libx264 (which has
// threads of its own) and writes the file, interleaving the AAC packets that
// another thread encodes from the audio plan a little ahead of the picture.
// Queues between the stages are bounded and frame buffers come from pools, so
// memory stays flat whatever the length of the recording.
//
// The file is written under a temporary name in the destination's folder and
// takes the destination's name only when it is complete: a failed or cancelled
// export leaves whatever stood at the destination as it was. It never takes
// the name of a file of the recording itself (its movies, its metadata, its
// project), which would lose the recording.
//
// The decoding and encoding are the media layer's (VideoSource, Mp4Encoder,
// GifEncoder); this is the orchestration: the stages and their threads, the
// clock, the renderers, progress, cancelling and naming the errors.
#include "EditorEngine/CanvasDims.h"
#include "EditorEngine/FrameRenderer.h"
#include "Model/EditorSettings.h"
#include "Model/Session.h"
#include "Model/VantrelMeta.h"
#include "Export/ExportError.h"
#include "Platform/Base/VantrelError.h"
#include "Timeline/OutputClock.h"
#include "Timeline/PointerPaths.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {

class Exporter : public std::enable_shared_from_this<Exporter> {
public:
    // Called with fractions from 0 to 1 that never decrease within a run.
    using Progress = std::function<void(double)>;
    // Called exactly once, after every other callback of the run: nothing on
    // success, else the error (domain "Vantrel", codes 10 to 19, or the audio
    // mix's own codes).
    using Completion = std::function<void(std::optional<VantrelError>)>;
    using RendererFactory = std::function<std::unique_ptr<FrameRenderer>()>;

    Exporter(std::filesystem::path videoURL, std::optional<std::filesystem::path> webcamURL,
             std::optional<std::filesystem::path> micURL, VantrelMeta meta, EditorSettings settings, OutputClock clock);
    ~Exporter();
    Exporter(const Exporter&) = delete;
    Exporter& operator=(const Exporter&) = delete;

    // A complete exporter of a recording folder: the screen video and webcam
    // movie its metadata names (never the separate microphone file), the
    // clock of the edit's keep ranges, playback speed (at least 0.25) and
    // speed ranges, and the pointer paths in
    // its renderer: those given (the editor's, already computed), else
    // computed here from the metadata's pointer samples.
    static std::shared_ptr<Exporter> make(const Session& session, EditorSettings settings,
                                          std::optional<PointerPaths> paths = std::nullopt);

    const std::filesystem::path videoURL;
    const std::optional<std::filesystem::path> webcamURL;
    const std::optional<std::filesystem::path> micURL;
    const VantrelMeta meta;
    const EditorSettings settings;
    const OutputClock clock;
    // The export's renderer; the caller copies its pointer paths into it
    // before the run. Composing threads draw with renderers of their own made
    // by `makeRenderer`, which by default copies meta, settings and these paths.
    FrameRenderer renderer;
    RendererFactory makeRenderer;

    // Set from any thread to stop the run; it then ends with code 10.
    std::atomic<bool> cancelled{false};
    // What a finished run could not honour (music that could not be used),
    // worded for the user. Written by the run before its completion is
    // called; read after it.
    std::vector<std::string> warnings;

    // Starts the run on a thread of its own and returns at once. The exporter
    // must be owned by a std::shared_ptr: the run keeps it alive until its
    // completion has been called. One that is not ends at once, on the
    // calling thread, with code 13 (18 for a GIF).
    void run(const std::filesystem::path& to, Progress progress, Completion completion);
    // Blocks until the run's thread has ended: its completion has returned
    // and the thread holds nothing of the exporter or its callbacks any more.
    // Whoever the callbacks report to waits here before it goes (after
    // setting `cancelled`, so that the wait is short). Returns at once when
    // no run was started or it was waited for already; never called from the
    // callbacks themselves.
    void wait();

    // The same run on the calling thread; returns what `completion` would get.
    std::optional<VantrelError> runHere(const std::filesystem::path& to, const Progress& progress);

    // The output's length in seconds: where the clock's last piece ends.
    double total() const { return clock.outputLength(); }
    // The canvas of the MP4 and of the GIF (made smaller until its long side
    // is at most 960 pixels).
    CanvasDims mp4Dims() const;
    CanvasDims gifDims() const;

    static int baseSize(ExportResolution r);
    static int64_t bitRate(ExportResolution r);
    static VantrelError error(int code, std::string message);

    // The libx264 preset of every export, chosen by measurement: it keeps pace
    // with 60 fps screen recordings on two cores with no visible loss at the
    // export bit rates.
    static const char* x264Preset();

    // A renderer for one composing thread (through `makeRenderer` when set).
    std::unique_ptr<FrameRenderer> newRenderer();

private:
    // Write the movie or the GIF beside `destination` and give it that name
    // once complete; throw VantrelError on failure. A cancelled run returns
    // without a file.
    void writeMP4(const std::filesystem::path& destination, const Progress& progress);
    void writeGIF(const std::filesystem::path& destination, const Progress& progress);
    // Why writing to `to` is refused, if it is.
    std::optional<VantrelError> refusal(const std::filesystem::path& to) const;

    // The thread of `run`, until it is waited for.
    std::thread thread_;
};

}  // namespace vantrel
