// The engines against the values they must give for fixed inputs that need no
// recording: keep ranges and the output clock, speed ramps, music ducking,
// loudness, the effect sounds, transition sounds, clip removal, every music
// track, how the compositor blends, and the canvas geometry.
#include "Audio/AudioLevels.h"
#include "Audio/AudioMix.h"
#include "Audio/AudioPlan.h"
#include "Audio/BundledMusic.h"
#include "Audio/MusicSynth.h"
#include "EditorEngine/FrameRenderer.h"
#include "EditorEngine/SpriteBlend.h"
#include "Model/OverlayItem.h"
#include "Model/Uuid.h"
#include "Snapshot/SnapshotHarness.h"
#include "Snapshot/SnapshotSteps.h"
#include "Snapshot/SnapshotText.h"
#include "Timeline/OutputClock.h"
#include "Timeline/TimelineEdit.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vantrel::SnapshotHarness {

namespace {

using SnapshotText::format;
using SnapshotText::number;

// The clock the editor and the export build for an edit over `duration` seconds.
OutputClock clockOf(const EditorSettings& s, double duration) {
    // Trims and cuts are applied first, and the clock is then laid over what is left. The speed is
    // held at 0.25 or more, so a zero or negative setting cannot stop the clock or run it
    // backwards.
    auto keep = TimelineEdit::keepRanges(duration, s.trimStart, s.trimEnd, s.removedRanges);
    return OutputClock::make(std::move(keep), std::max(s.playbackSpeed, 0.25), s.speedRanges);
}

// Makes 300 readings: 50 quiet, 100 at the given level, 150 quiet. Spread over the 6 s clock in
// checkSound, the loud part lies between 1 and 3 s.
AudioLevels levels(float loud) {
    AudioLevels l;
    l.db.insert(l.db.end(), 50, -60.0f);
    l.db.insert(l.db.end(), 100, loud);
    l.db.insert(l.db.end(), 150, -60.0f);
    return l;
}

std::string rangesText(const std::vector<TimeRange>& ranges) {
    std::vector<std::string> items;
    for (const auto& r : ranges) items.push_back("(" + number(r.start) + ", " + number(r.end) + ")");
    return SnapshotText::list(items);
}

std::string rampsText(const std::vector<AudioMix::Ramp>& ramps) {
    std::vector<std::string> items;
    for (const auto& r : ramps)
        items.push_back("(at " + number(r.at) + ", seconds " + number(r.seconds) + ", from " + number(r.from) +
                        ", to " + number(r.to) + ")");
    return SnapshotText::list(items);
}

// A steady clock does not jump when the system time is changed. Its start is arbitrary, so only
// the difference of two readings means anything.
double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Keep ranges, their round trip, whole-video speed and speed ramps. Returns
// the largest round-trip error of the keep list.
double checkClocks() {
    // The trim leaves 0.5 to 11.5, which is 11 s, and the cuts take 1.5 and 0.8 s from it. What
    // stays is 0.5 to 3.0, 4.5 to 7.0 and 7.8 to 11.5, together 8.7 s.
    const std::vector<TimeRange> removedA{{3.0, 4.5}, {7.0, 7.8}};
    const auto keep = TimelineEdit::keepRanges(12, 0.5, 11.5, removedA);
    const double total = TimelineEdit::duration(keep);
    if (keep.size() != 3 || std::abs(total - 8.7) > 1e-6)
        fail("keepRanges: " + std::to_string(keep.size()) + " ranges, " + number(total) + "s (want 3, 8.7s)");

    double worst = 0;
    for (const auto& r : keep)
        for (int i = 0; i < 20; ++i) {
            // Samples the middle of twenty equal slices, so no sample falls on the end of a range,
            // where one output time belongs to two source times. The first sample of 0.5 to 3.0 is
            // 0.5625.
            const double t = r.start + (i + 0.5) * (r.end - r.start) / 20;
            const auto out = TimelineEdit::sourceToOutput(t, keep);
            if (!out) {
                fail("sourceToOutput(" + number(t) + ") nil inside a kept range");
                continue;
            }
            worst = std::max(worst, std::abs(TimelineEdit::outputToSource(*out, keep) - t));
        }
    if (worst > 1e-6) fail("timeline round-trip error " + number(worst));
    // 3.7 s lies in the first cut, so it must have no output time.
    if (TimelineEdit::sourceToOutput(3.7, keep)) fail("removed time maps to output");

    EditorSettings fast;
    fast.trimStart = 0.5;
    fast.trimEnd = 11.5;
    fast.removedRanges = removedA;
    fast.playbackSpeed = 2;
    const OutputClock fastClock = clockOf(fast, 12);
    // The same 8.7 s played at double speed last 4.35 s.
    if (std::abs(fastClock.outputLength() - 4.35) > 1e-6)
        fail("OutputClock duration " + number(fastClock.outputLength()) + " (want 4.35)");
    if (const auto back = fastClock.outputForSource(fastClock.sourceForOutput(3)))
        if (std::abs(*back - 3) > 1e-6) fail("OutputClock round-trip " + number(*back));

    EditorSettings ramped;
    // The 4 s under the ramp play in 2 s, so 12 s become 2 + 2 + 6 = 10. Output second 3 is one
    // second into the ramp, which has used up two seconds of source by then, hence source second
    // 4.
    ramped.speedRanges = {SpeedRange{"x", 2.0, 6.0, 2.0}};
    const OutputClock r = clockOf(ramped, 12);
    if (std::abs(r.outputLength() - 10) > 1e-6) fail("ramped duration " + number(r.outputLength()) + " (want 10)");
    const double at3 = r.sourceForOutput(3);
    if (std::abs(at3 - 4) > 1e-6) fail("ramped source(3) = " + number(at3) + " (want 4)");
    const auto out4 = r.outputForSource(4);
    if (!out4 || std::abs(*out4 - 3) > 1e-6)
        fail("ramped output(4) = " + (out4 ? number(*out4) : std::string("nil")) + " (want 3)");
    // Returns a pointer into the clock's own list, or null past its pieces. The end is exclusive,
    // so a time on a border belongs to the later piece.
    auto pieceOver = [&](double t) -> const OutputClock::Piece* {
        for (const auto& p : r.pieces)
            if (p.start <= t && t < p.end) return &p;
        return nullptr;
    };
    // Second 3 lies in the ramp and second 7 after it, whether read as source time (2 to 6) or as
    // output time (2 to 4).
    const auto* over3 = pieceOver(3);
    const auto* over7 = pieceOver(7);
    if (!over3 || over3->rate != 2 || (over7 && over7->rate != 1)) fail("ramped rate wrong");
    double rampWorst = 0;
    for (int i = 0; i < 100; ++i) {
        // The steps run from 0 to 11.88, so they stay below the end of the 12 s source.
        const double t = 0.12 * i;
        if (const auto o = r.outputForSource(t)) rampWorst = std::max(rampWorst, std::abs(r.sourceForOutput(*o) - t));
    }
    if (rampWorst > 1e-6) fail("ramped round-trip error " + number(rampWorst));
    // Whole-video speed multiplies the ramp instead of replacing it: the 10 s from above must
    // shrink to 5.
    ramped.playbackSpeed = 2;
    if (std::abs(clockOf(ramped, 12).outputLength() - 5) > 1e-6) fail("ramp × whole-video speed wrong");
    log(format("speed ramps ok: 12s with 2–6s at 2× → %.2fs, round-trip err %.1e", r.outputLength(), rampWorst));
    return worst;
}

void checkSound() {
    const OutputClock quiet = clockOf(EditorSettings{}, 6);
    // The music rests at 0.3 and has to make way while the levels are loud.
    const auto ramps = duckingRamps(levels(-20), 0.3f, quiet);
    std::string line = "ducking: ";
    for (size_t i = 0; i < ramps.size(); ++i)
        line += (i ? ", " : "") + format("%.2fs %.2f→%.2f", ramps[i].at, double(ramps[i].from), double(ramps[i].to));
    log(line);
    // Exactly two ramps are wanted: down to 0.1 or less close to 1.0 s, and back up close to 3.4
    // s. The last volume is compared exactly because it should be the very 0.3 passed in. The
    // count is tested first, which keeps the indexing within bounds.
    const bool duckOk = ramps.size() == 2 && std::abs(ramps[0].at - 1.0) <= 0.11 && ramps[0].to <= 0.1f &&
                        std::abs(ramps[1].at - 3.4) <= 0.15 && ramps[1].to == 0.3f;
    if (!duckOk) fail("ducking ramps wrong: " + rampsText(ramps));

    // Raising -20 dB to -15 takes 5 dB, a factor of 10^(5/20), or about 1.78.
    const float gain = AudioMix::loudnessGain(levels(-20), -15);
    const double gainDb = 20 * std::log10(double(gain));
    log(format("loudness: speech at -20 dB → gain %.2f (%.1f dB)", double(gain), gainDb));
    if (!(std::abs(gainDb - 5) <= 0.2)) fail("loudness gain " + number(gain) + " (want +5 dB)");
    const double hotDb = 20 * std::log10(double(AudioMix::loudnessGain(levels(-3), -15)));
    // Only the upper bound matters for a loud take, so turning it down passes too. The test is
    // written as a negated comparison so that NaN, which fails every comparison, is reported.
    if (!(hotDb <= 2.01)) fail("loudness gain would clip a hot take");

    const std::pair<const char*, std::vector<float>> effects[] = {{"whoosh", AudioMix::whooshSamples(48000)},
                                                                  {"pop", AudioMix::popSamples(48000)}};
    for (const auto& [name, samples] : effects) {
        float peak = 0;
        bool finite = true;
        for (float s : samples) {
            // The flag is needed next to the peak, because std::max with a NaN as its second
            // argument keeps the old peak and would hide it.
            finite = finite && std::isfinite(s);
            peak = std::max(peak, std::abs(s));
        }
        // The lower bound catches a silent or very faint effect, the upper one samples beyond full
        // scale.
        if (!finite || !(peak >= 0.5f && peak <= 1.0f))
            fail(std::string(name) + " samples bad (peak " + number(peak) + ")");
    }

    EditorSettings cut;
    cut.removedRanges = {TimeRange{2.0, 3.0}};
    OverlayItem pop;
    pop.id = newUuidString();
    pop.kind = OverlayKind::keywordPop;
    pop.startTime = 4;
    pop.endTime = 6;
    const auto events = AudioMix::transitionEvents(clockOf(cut, 6), {pop}, 48000);
    std::vector<double> times;
    for (const auto& e : events) times.push_back(e.time);
    // The cut from 2 to 3 s joins at output second 2, and its sound starts 0.08 s ahead, at 1.92.
    // The pop enters at source second 4, which the cut moves to output second 3.
    if (times.size() != 2 || std::abs(times[0] - 1.92) > 0.01 || std::abs(times[1] - 3.0) > 0.01)
        fail("transition events wrong: " + SnapshotText::list(times));
}

void checkClipRemoval() {
    std::vector<double> cutPoints;
    const std::vector<TimeRange> removed;
    // A split adds its time unless it lies in a removed range or within
    // 0.05 s of a cut point already there.
    auto split = [&](double t) {
        if (TimelineEdit::removedRange(t, removed)) return;
        for (double c : cutPoints)
            if (std::abs(c - t) < 0.05) return;
        cutPoints.push_back(t);
        std::sort(cutPoints.begin(), cutPoints.end());
    };
    // The two splits make the clips 0 to 4.5, 4.5 to 7 and 7 to 12.
    split(4.5);
    split(7.0);
    const auto segments = TimelineEdit::segments(12, 0, 12, cutPoints, removed);
    if (segments.size() != 3) {
        fail("segments after two splits: " + std::to_string(segments.size()));
        // Without three clips the middle one used below may not be there.
        return;
    }
    // Gives back a new list and leaves the input as it is. Taking out the 2.5 s of the middle clip
    // leaves 4.5 + 5 = 9.5 s.
    const auto without = TimelineEdit::toggleRemove(removed, segments[1], true);
    const auto keep = TimelineEdit::keepRanges(12, 0, 12, without);
    if (std::abs(TimelineEdit::duration(keep) - 9.5) > 1e-6) fail("cut middle clip: " + rangesText(keep));
}

void checkMusic() {
    for (MusicTrack track : allCases<MusicTrack>()) {
        if (track == MusicTrack::none) continue;
        const std::string raw(rawValue(track));
        // The recorded tracks are not shipped: a fresh install has none of
        // them, and their absence is not a fault of this build.
        if (raw.starts_with("cc0-") && !BundledMusic::url(std::string_view(raw).substr(4))) {
            log("SKIP music " + raw + ": not installed");
            continue;
        }
        const double started = seconds();
        // Renders three seconds at 48 kHz, enough to measure the peak and the mean level and to
        // log the time taken.
        const auto music = MusicSynth::render(track, 3.0, 48000);
        if (!music) {
            fail("music " + raw + ": nil");
            continue;
        }
        double peak = 0, squares = 0;
        bool finite = true;
        for (const auto* channel : {&music->left, &music->right}) {
            for (float s : *channel) {
                // The first sample that is not a number or is infinite ends both loops, so peak
                // and squares then cover only what came before it.
                if (!std::isfinite(s)) {
                    finite = false;
                    break;
                }
                peak = std::max(peak, double(std::abs(s)));
                squares += double(s) * double(s);
            }
            if (!finite) break;
        }
        // Mean over both channels, taking the right one to be as long as the left. The floor of 1
        // avoids dividing by zero when the track is empty.
        const double rms = std::sqrt(squares / double(std::max<size_t>(2 * music->left.size(), 1)));
        log(format("music %s: peak %.2f rms %.3f (%.1fs)", raw.c_str(), peak, rms, seconds() - started));
        // The floor catches a track that is practically silent, and the ceiling allows one
        // hundredth above full scale.
        if (!finite || !(peak >= 0.02 && peak <= 1.01))
            fail("music " + raw + " peak " + number(peak) + " finite=" + (finite ? "true" : "false"));
    }
}

// Black at 70 % over white, through the compositor's own layer blending.
void checkBlend() {
    QImage canvas(4, 4, QImage::Format_RGB32);
    QImage layer(4, 4, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull() || layer.isNull()) {
        fail("gamma blend probe did not render");
        return;
    }
    canvas.fill(Qt::white);
    // With 70 % black on top, 30 % of the white is left: 255 * 0.3 = 76.5, so about 77 when the
    // stored values are blended directly. Blending in linear light would give about 149.
    layer.fill(QColor::fromRgbF(0, 0, 0, 0.7));
    SpriteBlend::overRect(canvas, layer, QRect(0, 0, 4, 4));
    const int r = firstPixelRed(canvas);
    log("gamma blend: 70% black over white = " + std::to_string(r) + " (web canvas ≈ 77)");
    // The margin of 7 absorbs rounding but stays far from 149. A probe that could not be read
    // comes back as -1 and fails here too.
    if (!(std::abs(r - 77) < 7)) fail("compositor blends in linear light (" + std::to_string(r) + ", want ≈77)");
}

// Writes the sizes to the log for reading and compares them with nothing.
void logCanvases() {
    VantrelMeta meta;
    meta.width = 1440;  // a source 1.6 times as wide as it is high
    meta.height = 900;
    struct Case {
        const char* label;
        AspectRatio aspect;
        double padding;
    };
    const Case cases[] = {{"auto 0%", AspectRatio::auto_, 0},
                          {"auto 12%", AspectRatio::auto_, 12},
                          {"9:16 6%", AspectRatio::vertical, 6},
                          {"1:1 8%", AspectRatio::square, 8}};
    for (const Case& c : cases) {
        EditorSettings s;
        s.aspectRatio = c.aspect;
        s.padding = c.padding;
        // The settings leave the source at 1440 by 900, so differences between the logged sizes
        // come from aspect and padding alone.
        const CanvasDims d = FrameRenderer(meta, s).dims(1920);
        log(format("canvas 1080p %s: %dx%d video %dx%d", c.label, int(d.canvasW), int(d.canvasH), int(d.videoW),
                   int(d.videoH)));
    }
}

}  // namespace

// Gives the red value, 0 to 255, of the whole image averaged into one pixel, not that of its
// corner pixel. The result is -1 when the image is null or the probe cannot be painted, which no
// real value can equal.
int firstPixelRed(const QImage& image) {
    // This format stores its bytes as red, green, blue, alpha on any machine, so byte 0 is red
    // whatever the format of the input.
    QImage pixel(1, 1, QImage::Format_RGBA8888_Premultiplied);
    if (pixel.isNull() || image.isNull()) return -1;
    pixel.fill(Qt::transparent);
    QPainter p(&pixel);
    if (!p.isActive()) return -1;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled down in one step the whole image averages into the pixel.
    p.drawImage(QRect(0, 0, 1, 1), image.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // Painting has to be finished before the pixel's bytes are read.
    p.end();
    return pixel.constBits()[0];
}

// The checks report through fail and share no state, so their order shows only in the log. The one
// value passed on is the round-trip error, which is logged once the clip check has run as well.
void checkEngine() {
    const double roundTrip = checkClocks();
    checkSound();
    checkClipRemoval();
    log(format("timeline maths ok (round-trip err %.1e)", roundTrip));
    checkMusic();
    checkBlend();
    logCanvases();
}

}  // namespace vantrel::SnapshotHarness
