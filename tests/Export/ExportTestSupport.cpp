/*
 * Makes the recording that the export tests read, runs an export to its end on behalf of a test,
 * and inspects what it wrote. recordingFolder() builds the material once and hands out the same
 * folder afterwards, so tests must treat it as read-only. runExport() turns the exporter's
 * callbacks into a blocking call that returns an ExportOutcome. The remaining helpers report on
 * files through ffprobe, a directory listing or the raw bytes.
 */
#include "ExportTestSupport.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

namespace vantrel::test {

namespace {

// Built on first use and kept until the program exits, so the path recordingFolder() returns stays
// valid between tests.
TempDir& storage() {
    static TempDir dir;
    return dir;
}

void makeRecording(const fs::path& folder) {
    {
        MovieWriterOptions o;
        o.width = 640;
        o.height = 360;
        o.fpsNum = 60;
        o.quality = 12;
        o.audio = true;
        auto w = MovieWriter::create((folder / "screen.mp4").string(), o);
        ASSERT_TRUE(w.ok()) << w.error().message;
        // One video frame's worth of sound: 48000 / 60 = 800 samples, times two interleaved
        // channels.
        std::vector<float> block(800 * 2);
        for (int i = 0; i < kFrames; ++i) {
            ASSERT_TRUE(w.value()->addFrame(barcodeFrame(i, 640, 360)));
            for (int s = 0; s < 800; ++s) {
                // Time runs on across blocks: frame 120 starts at sample 96000, which is 2.0 s, so
                // silence begins exactly there.
                const double t = (i * 800 + s) / 48000.0;
                const float v = t < 2.0 ? float(0.3 * std::sin(2 * M_PI * 440 * t)) : 0.0f;
                block[2 * s] = block[2 * s + 1] = v;
            }
            ASSERT_TRUE(w.value()->addAudio(block.data(), 800));
        }
        auto e = w.value()->finish();
        ASSERT_FALSE(e) << e->message;
    }
    {
        MovieWriterOptions o;
        o.width = 320;
        o.height = 240;
        o.fpsNum = 30;
        auto w = MovieWriter::create((folder / "webcam.mov").string(), o);
        ASSERT_TRUE(w.ok()) << w.error().message;
        QImage img(320, 240, QImage::Format_RGB32);
        for (int i = 0; i < 120; ++i) {
            img.fill(kWebcamColours[size_t(i / 30)]);
            ASSERT_TRUE(w.value()->addFrame(img));
        }
        auto e = w.value()->finish();
        ASSERT_FALSE(e) << e->message;
    }
    // Gives 660 Hz for the first 0.3 s of every second. The backslashes keep ffmpeg from taking
    // the commas inside the expression as filter separators.
    run("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
        "\"aevalsrc=0.4*sin(2*PI*660*t)*lt(mod(t\\,1)\\,0.3):s=48000:d=4\" -c:a aac \"" +
        (folder / "mic.m4a").string() + "\"");
    VantrelMeta meta;
    meta.duration = 4;
    meta.width = 640;
    meta.height = 360;
    meta.hasAudio = true;
    meta.webcam = "webcam.mov";
    meta.webcamOffset = 0.25;
    meta.mic = "mic.m4a";
    std::string why;
    ASSERT_TRUE(meta.save(folder, &why)) << why;
}

}  // namespace

const fs::path& recordingFolder() {
    static fs::path folder;
    static std::once_flag once;
    std::call_once(once, [] {
        folder = storage().path() / "20260101-120000";
        fs::create_directories(folder);
        makeRecording(folder);
    });
    return folder;
}

ExportOutcome runExport(const std::shared_ptr<Exporter>& exporter, const fs::path& to,
                        std::function<void(Exporter&, double)> onProgress) {
    auto outcome = std::make_shared<ExportOutcome>();
    std::promise<void> done;
    auto finished = done.get_future();
    // A plain pointer is enough in the callback, because the caller's shared_ptr outlives this
    // blocking call.
    Exporter* ex = exporter.get();
    exporter->run(
        to,
        [outcome, onProgress, ex](double p) {
            outcome->progress.push_back(p);
            if (onProgress) onProgress(*ex, p);
        },
        [outcome, &done](std::optional<VantrelError> e) {
            outcome->error = std::move(e);
            ++outcome->completions;
            // Comes last, so the error and the count are already stored when the waiting thread
            // wakes.
            done.set_value();
        });
    // Returning on a timeout would destroy the promise while the completion callback still refers
    // to it, so the program stops instead.
    if (finished.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        ADD_FAILURE() << "the export did not complete";
        std::abort();
    }
    // A second completion would arrive after the first; give it no chance to hide.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return *outcome;
}

nlohmann::json probe(const fs::path& file, bool packets) {
    std::string cmd = "ffprobe -v error -of json -show_streams -show_format ";
    if (packets) cmd += "-show_entries packet=pts,duration ";
    cmd += "\"" + file.string() + "\"";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    // Without exceptions, empty or broken output gives a discarded value, which callers notice
    // through is_object().
    return nlohmann::json::parse(out, nullptr, false);
}

std::vector<std::string> partialFiles(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind(".vantrel-export-", 0) == 0) out.push_back(e.path().filename());
    return out;
}

std::string readAll(const fs::path& file) {
    std::ifstream f(file, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace vantrel::test
