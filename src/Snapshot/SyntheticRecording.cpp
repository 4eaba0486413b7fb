/*
 * Draws a mock dashboard and a presenter frame by frame, computes a speech-like sound track and
 * writes both movies and the metadata. Pictures, sound and pointer path are worked out from the
 * time in seconds alone. make runs the steps in order, and the first failure throws and ends it.
 * The reactions on screen repeat the times in `clicks` as plain numbers, so a changed click time
 * has to be changed in drawScreen too.
 */
#include "Snapshot/SyntheticRecording.h"

#include "Platform/Base/VantrelError.h"
#include "Platform/Media/MovieWriter.h"
#include "Snapshot/SnapshotHarness.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vantrel::SyntheticRecording {

namespace fs = std::filesystem;

namespace {

// Checked before each frame, so one call that blocks is not cut short by it.
constexpr double kScreenLimit = 120;  // seconds the screen movie may take
constexpr double kWebcamLimit = 60;
constexpr double kFinishLimit = 30;  // seconds finishing the screen movie may take

double seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The writer's own reason when it has one, after what we were doing.
std::string withReason(std::string what, const MovieWriter& writer) {
    if (const auto& e = writer.error()) what += ": " + e->message;
    return what;
}

// fromRgb ignores the alpha bits, so 0xF6F7F9 is opaque although its top byte is 0.
void box(QPainter& p, double x, double y, double w, double h, double r, QRgb rgb) {
    QPainterPath path;
    if (r > 0) path.addRoundedRect(QRectF(x, y, w, h), r, r);
    else path.addRect(QRectF(x, y, w, h));
    p.fillPath(path, QColor::fromRgb(rgb));
}

}  // namespace

// Layers go from back to front, as each box covers what lies under it. The first one fills the
// whole page, which lets the caller reuse one image for every frame.
void drawScreen(QImage& into, double t) {
    QPainter p(&into);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    box(p, 0, 0, 1440, 900, 0, 0xF6F7F9);   // page
    box(p, 0, 0, 316.8, 900, 0, 0xFFFFFF);  // sidebar
    box(p, 316.8, 0, 1, 900, 0, 0xE3E5EA);  // its divider
    box(p, 43.2, 54, 34, 34, 8, 0x111111);  // logo
    box(p, 89.2, 64, 90, 14, 4, 0x1F2328);  // application name

    // The click at 1.6 s moves the selection to the second row.
    const int selected = t > 1.6 ? 1 : 0;
    for (int i = 0; i < 6; ++i) {
        const double y = 198 + 48 * i;
        const bool on = i == selected;
        if (on) box(p, 28.8, y - 10, 259.2, 38, 8, 0xEEF0F4);
        box(p, 57.6, y, 18, 18, 4, on ? 0x111111 : 0xB6BAC3);
        // The remainder varies the label widths without random numbers: 80, 117, 94, 131, 108 and
        // 85 for the six rows.
        box(p, 87.6, y + 3, 80 + (37 * i) % 60, 12, 3, on ? 0x1F2328 : 0x8A909C);
    }

    box(p, 374.4, 81, 300, 30, 6, 0x1F2328);   // page title
    box(p, 374.4, 125, 220, 14, 4, 0x9AA0AC);  // subtitle
    // Each press starts at a click on the button (3.4 and 4.0 s) and lasts 0.3 s.
    const bool pressed = (t >= 3.4 && t <= 3.7) || (t >= 4.0 && t <= 4.3);
    box(p, 1065.6, 108, 170, 52, 10, pressed ? 0x2B2F36 : 0x111111);
    box(p, 1105.6, 128, 90, 12, 3, 0xFFFFFF);

    box(p, 374.4, 270, 1008, 432, 12, 0xFFFFFF);  // table card
    for (int j = 0; j < 7; ++j) {
        const double y = 294 + 56 * j;
        // The click at 7.2 s selects the fourth row.
        if (t > 7.2 && j == 3) box(p, 388.8, y - 12, 979.2, 44, 8, 0xEEF4FF);
        box(p, 417.6, y, 220 + (53 * j) % 160, 14, 4, 0x2A2F37);
        box(p, 864, y, 70, 14, 4, 0x9AA0AC);
        const bool amber = j == 0 && t <= 6;
        box(p, 1036.8, y, 12, 12, 6, amber ? 0xF59E0B : 0x22C55E);
        box(p, 1056.8, y, 70, 14, 4, amber ? 0xD97706 : 0x16A34A);
        box(p, 1267.2, y, 36, 14, 4, 0xB0B5BF);
    }

    box(p, 576, 738, 633.6, 46, 10, 0xFFFFFF);  // text field
    // Keys are pressed from 10.4 s on; the text grows for one second.
    const double typed = t - 10.4;
    // Half a second after the first key, typed is 0.5 and the bar is 216 of its 432 pixels wide.
    // Up to 10.4 s a pale placeholder shows instead.
    if (typed >= 1) box(p, 604.8, 754, 432, 14, 3, 0x2A2F37);
    else if (typed > 0) box(p, 604.8, 754, typed * 432, 14, 3, 0x2A2F37);
    else box(p, 604.8, 754, 160, 14, 3, 0xC4C8D0);
}

void drawWebcam(QImage& into, double t) {
    QPainter p(&into);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QLinearGradient warm(0, 0, 480, 360);
    warm.setColorAt(0, QColor(0xF3, 0xD9, 0xB1));
    warm.setColorAt(1, QColor(0xD9, 0xA8, 0x6C));
    p.fillRect(QRectF(0, 0, 480, 360), warm);

    const double b = 4 * std::sin(2.4 * t);         // bob
    const double c = 240 + 10 * std::sin(0.7 * t);  // sway
    auto ellipse = [&](double x, double y, double w, double h, QRgb rgb) {
        p.setBrush(QColor::fromRgb(rgb));
        p.drawEllipse(QRectF(x, y, w, h));
    };
    ellipse(c - 150, 244.8 + b, 300, 220, 0x2F4858);                          // shoulders
    p.fillRect(QRectF(c - 26, 187.2 + b, 52, 70), QColor(0xC6, 0x8B, 0x59));  // neck
    ellipse(c - 70, 64.8 + b, 140, 170, 0xC68B59);                            // head
    ellipse(c - 74, 50.4 + b, 148, 80, 0x3B2A20);                             // hair
    // The mouth follows the voice's syllables (not its pauses).
    const double e = std::pow(std::abs(std::sin(M_PI * 4.2 * t)), 1.5);
    // The opening is 6 to 16 pixels high, and moving the top up by h / 2 keeps its centre at 183 +
    // b.
    const double h = 10 * e;
    ellipse(c - 16, 180 + b - h / 2, 32, h + 6, 0x7A3B2E);
}

int16_t sample(int64_t index) {
    const double t = double(index) / double(sampleRate);
    const double gate = std::sin(0.9 * t) > -0.35 ? 1.0 : 0.04;                 // pauses in the speech
    const double envelope = std::pow(std::abs(std::sin(t * M_PI * 4.2)), 1.5);  // syllables
    const double w = (150 + 25 * std::sin(1.7 * t)) * 2 * M_PI;                 // a pitch gliding 125-175 Hz
    const double wave = 0.6 * std::sin(w * t) + 0.25 * std::sin(2 * w * t) + 0.12 * std::sin(3 * w * t);
    const double v = wave * envelope * gate * 0.5;
    return static_cast<int16_t>(std::clamp(v, -1.0, 1.0) * 30000);
}

// 529200 samples make 516 full pieces and a last one of 816.
std::vector<int> chunkSizes() {
    std::vector<int> sizes;
    for (int64_t s = 0; s < sampleCount; s += chunkSamples)
        sizes.push_back(int(std::min<int64_t>(chunkSamples, sampleCount - s)));
    return sizes;
}

// Builds a path of timed points and samples it 60 times a second, easing between neighbours. The
// points must be in time order, which holds while clicks are more than 0.4 s apart: each adds one
// point 0.05 s before it and one 0.35 s after.
VantrelMeta makeMeta() {
    struct Point {
        double t, x, y;
    };
    std::vector<Point> way{{0, 0.55, 0.62}};
    for (const Click& c : clicks) {
        // The pointer arrives just before each click and drifts a little after it.
        way.push_back({c.t - 0.05, c.x, c.y});
        way.push_back({c.t + 0.35, c.x + 0.01, c.y + 0.01});
    }
    way.push_back({12, 0.66, 0.70});

    VantrelMeta m;
    m.version = 1;
    m.video = "screen.mov";
    m.duration = duration;
    m.width = screenWidth;
    m.height = screenHeight;
    m.displaySurface = "monitor";
    m.cliCursorBaked = false;
    m.hasAudio = true;
    const int last = int(way.size()) - 1;
    for (double t = 0; t <= 12; t += 1.0 / 60) {
        int k = 0;
        // Searching from the end finds the latest point already reached; at 3.5 s that is the one
        // at 3.35 s.
        for (int i = last; i >= 0; --i)
            if (way[i].t <= t) {
                k = i;
                break;
            }
        // At the last point n equals k; the 0.001 floor below then prevents a division by zero,
        // and the pointer stays put.
        const int n = std::min(k + 1, last);
        const double u = std::clamp((t - way[k].t) / std::max(way[n].t - way[k].t, 0.001), 0.0, 1.0);
        // Smoothstep, so the pointer starts and stops gently: a quarter of the way in time, u =
        // 0.25 gives s = 0.156.
        const double s = u * u * (3 - 2 * u);
        const double x = way[k].x + s * (way[n].x - way[k].x);
        const double y = way[k].y + s * (way[n].y - way[k].y);
        std::string shape = "arrow";
        // The shape depends on position alone, so these ranges must keep matching the button and
        // field in drawScreen.
        if (std::abs(x - 0.8) < 0.05 && std::abs(y - 0.16) < 0.03) shape = "pointer";     // over the button
        else if (std::abs(x - 0.62) < 0.12 && std::abs(y - 0.84) < 0.03) shape = "text";  // over the field
        m.cursorPositions.push_back({t, x, y, shape});
    }
    for (const Click& c : clicks) {
        m.clickTimestamps.push_back(c.t);
        m.clickPositions.push_back({c.x, c.y});
    }
    std::vector<double> keys;
    // Twelve keys 0.09 s apart, the last at 11.39 s, just before the text field is full at 11.4 s.
    // fma rounds once instead of twice.
    for (int i = 0; i < 12; ++i) keys.push_back(std::fma(double(i), 0.09, 10.4));
    m.keyTimestamps = keys;
    m.scrollTimestamps = std::vector<double>{8.0, 8.3, 8.6};
    m.webcam = "webcam.mov";
    m.webcamOffset = 0.0;
    return m;
}

namespace {

void writeScreen(const fs::path& file) {
    MovieWriterOptions o;
    o.width = screenWidth;
    o.height = screenHeight;
    o.fpsNum = fps;
    o.keyframeInterval = 1;  // every frame a key frame: exact frames at any time, cheaply
    o.audio = true;
    o.sampleRate = sampleRate;
    o.channels = 1;
    auto created = MovieWriter::create(file.string(), o);
    if (!created) throw VantrelError(90, created.error().message);
    // Shared with the thread that finishes it, which may outlive this call.
    const std::shared_ptr<MovieWriter> owned = std::move(created.value());
    MovieWriter& writer = *owned;

    const double start = seconds();
    QImage frame(screenWidth, screenHeight, QImage::Format_RGB32);
    const std::vector<int> chunks = chunkSizes();
    size_t nextChunk = 0;
    int64_t written = 0;
    std::vector<float> block(chunkSamples);
    for (int n = 0; n < frameCount; ++n) {
        if (seconds() - start > kScreenLimit)
            throw VantrelError(98,
                               "writer timed out at frame " + std::to_string(n) + ", audio " + std::to_string(written));
        // Frame 48 falls exactly on 1.6 s, and as drawScreen tests t > 1.6 the selection moves in
        // frame 49.
        drawScreen(frame, double(n) / fps);
        if (!writer.addFrame(frame))
            throw VantrelError(93, withReason("video append failed at " + std::to_string(n), writer));
        if (n % 90 == 0)
            SnapshotHarness::log("synthetic: frame " + std::to_string(n) + "/" + std::to_string(frameCount));
        // Sound up to the end of this frame, in whole chunks.
        const int64_t until = int64_t(n + 1) * sampleRate / fps;
        // Frame 0 ends at sample 1470, so two pieces (2048 samples) go out with it. Sound is thus
        // ahead by less than one piece, and after frame 359 the target is 529200, the full track.
        while (nextChunk < chunks.size() && written < until) {
            const int count = chunks[nextChunk++];
            for (int i = 0; i < count; ++i) block[size_t(i)] = float(sample(written + i)) / 32768.0f;
            if (!writer.addAudio(block.data(), size_t(count)))
                throw VantrelError(95, withReason("audio append failed at " + std::to_string(written), writer));
            written += count;
        }
    }
    SnapshotHarness::log("synthetic: finishing");
    // An error reported by finish becomes code 91 here; running out of time throws 94 from inside
    // the helper.
    if (auto e = detail::finishWithin([owned] { return owned->finish(); }, kFinishLimit))
        throw VantrelError(91, e->message);
}

void writeWebcam(const fs::path& file) {
    MovieWriterOptions o;
    o.width = webcamWidth;
    o.height = webcamHeight;
    o.fpsNum = fps;
    o.keyframeInterval = 1;
    auto created = MovieWriter::create(file.string(), o);
    if (!created) throw VantrelError(80, created.error().message);
    MovieWriter& writer = *created.value();
    const double start = seconds();
    QImage frame(webcamWidth, webcamHeight, QImage::Format_RGB32);
    for (int n = 0; n < frameCount; ++n) {
        if (seconds() - start > kWebcamLimit)
            throw VantrelError(82, "webcam writer timed out at frame " + std::to_string(n));
        drawWebcam(frame, double(n) / fps);
        if (!writer.addFrame(frame))
            throw VantrelError(81, withReason("webcam append failed at " + std::to_string(n), writer));
    }
    if (auto e = writer.finish()) throw VantrelError(83, e->message);
}

}  // namespace

namespace detail {

// `finish` must not throw: an exception leaving the detached thread would end the process.
std::optional<MediaError> finishWithin(std::function<std::optional<MediaError>()> finish, double limit) {
    // Held by both threads through a shared pointer, because after a timeout the finishing thread
    // still locks and fills it.
    struct Outcome {
        std::mutex mutex;
        std::condition_variable done;
        // The outer optional says whether finish has returned, the inner one whether it reported
        // an error; an empty inner value means success.
        std::optional<std::optional<MediaError>> error;
    };
    auto outcome = std::make_shared<Outcome>();
    std::thread([outcome, finish = std::move(finish)] {
        auto error = finish();
        std::lock_guard lock(outcome->mutex);
        outcome->error = std::move(error);
        outcome->done.notify_all();
    }).detach();
    std::unique_lock lock(outcome->mutex);
    // The predicate covers a finish that completes before the wait begins, when the notification
    // would otherwise be missed, and also false wake-ups.
    if (!outcome->done.wait_for(lock, std::chrono::duration<double>(limit), [&] { return outcome->error.has_value(); }))
        // Still writing (status 1) when the limit passed; the finishing thread
        // is left to itself, as the run ends soon after.
        throw VantrelError(94, "finishWriting timed out (status 1)");
    return *outcome->error;
}

}  // namespace detail

// The metadata is saved last, so a movie that fails throws before the metadata file is touched.
Session make(const fs::path& folder) {
    fs::create_directories(folder);
    std::error_code ignored;
    fs::remove(folder / "screen.mov", ignored);
    writeScreen(folder / "screen.mov");
    fs::remove(folder / "webcam.mov", ignored);
    writeWebcam(folder / "webcam.mov");
    VantrelMeta meta = makeMeta();
    std::string why;
    if (!meta.save(folder, &why))
        throw std::runtime_error("Couldn't write " + std::string(VantrelMeta::fileName) + ": " + why);
    return Session{folder, std::move(meta), Session::recordedDate(folder).value_or(Session::Clock::now())};
}

}  // namespace vantrel::SyntheticRecording
