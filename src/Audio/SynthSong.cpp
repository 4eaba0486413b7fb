/*
 * Synthesises background music: beat-driven songs described by the rows of `kSongs`, and one wash
 * of filtered noise. `make` picks the generator by name; `generate` then calls `frame` for each
 * output frame, turning a running index into seconds and, for songs, into beat, step, bar and
 * chord. The parts are summed, faded at both ends and shaped by `master`. Filters, reverb, noise
 * and index carry over between calls, so frames come strictly in order, and the order of noise
 * draws is part of the sound.
 */
#include "Audio/SynthSong.h"

#include "Audio/NoiseGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace vantrel::detail {

namespace {

// The filters ring down towards zero between hits, and arithmetic on the
// subnormal numbers they reach is a hundred times slower on x86. Flushing them
// to zero for the length of one block changes no audible sample and keeps every
// render identical.
class FlushSubnormals {
public:
#if defined(__SSE__)
    // The control register belongs to the thread, so it is changed for one block only and put back
    // whole by the destructor, leaving the caller's arithmetic as it was.
    FlushSubnormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040); }  // FTZ | DAZ
    ~FlushSubnormals() { _mm_setcsr(saved_); }

private:
    unsigned saved_;
#endif
};

constexpr double kTwoPi = 2.0 * M_PI;
constexpr double kSnarePhase = 0.4 / kTwoPi;  // the second snare tone's 0.4 rad, in turns

// ---- building blocks ------------------------------------------------------

long nint(double x) { return long(std::round(x)); }  // halves away from zero

// floor() for the song's musical positions and phases (|x| < 2^62); the
// library call costs more than the rest of a hat sample.
inline double floorOf(double x) {
    double f = double(int64_t(x));
    return f > x ? f - 1 : f;
}

inline double frac(double x) { return x - floorOf(x); }

// sin(2 pi x), x in turns. Reduced to a quarter turn and evaluated with the
// Taylor series up to the 13th power: within 1e-9 of the library sine, which
// is far below the 32-bit output's resolution, and four times faster.
inline double sinTurns(double x) {
    // Whole turns drop out first, then the outer quarters fold inwards, since sin(pi - a) =
    // sin(a): x = 2.4 gives u = 0.4, then 0.1.
    double u = x - floorOf(x + 0.5);  // -0.5 ... 0.5
    if (u > 0.25) u = 0.5 - u;
    else if (u < -0.25) u = -0.5 - u;
    double a = 2 * M_PI * u;
    double a2 = a * a;
    return a * (1 + a2 * (-1.0 / 6 + a2 * (1.0 / 120 + a2 * (-1.0 / 5040 +
                                                             a2 * (1.0 / 362880 + a2 * (-1.0 / 39916800 +
                                                                                        a2 * (1.0 / 6227020800.0)))))));
}

// tanh through one exponential; within 1e-15 of the library's.
inline double tanhOf(double y) {
    if (y > 20) return 1;
    if (y < -20) return -1;
    return 1 - 2 / (std::exp(2 * y) + 1);
}

// An exponential fall with time constant 0.28 x `len`, cut to zero past `len`, where it has
// reached about 0.028. Both arguments are fractions of the same span, such as a step.
double decay(double x, double len) { return (x >= 0 && x <= len) ? std::exp(-x / (0.28 * len)) : 0.0; }

// The share of a hit lasting `d` seconds that 9 ms takes up, at most 0.9. A sixteenth at 128 bpm
// lasts 0.117 s, giving 0.077. The first test keeps zero out of the division.
double attack(double d) {
    if (d >= 0.0005 && 0.009 / d < 0.9) return 0.009 / d;
    return 0.9;
}

// The relative frequency offset for an interval in cents, 1200 to the octave: 7 cents gives about
// 0.00405.
double detune(double cents) { return std::pow(2.0, cents / 1200.0) - 1.0; }

constexpr std::array<double, 6> kHatRatios{1.0, 1.342, 1.2312, 1.6532, 1.9563, 2.2536};
constexpr std::array<std::array<int, 4>, 3> kArpPatterns{{{0, 1, 2, 3}, {3, 2, 1, 0}, {0, 2, 1, 3}}};
constexpr std::array<double, 7> kArrangement{0.45, 0.6, 0.8, 1.0, 0.9, 0.7, 0.55};

// Six square waves at ratios that share no simple harmonic series, hence the metallic sound. Each
// adds 1 or -1, so the result stays within [-1, 1].
double metallicHatOsc(double f, double t) {
    int sum = 0;
    for (double k : kHatRatios) sum += frac(k * f * t) < 0.5 ? 1 : -1;
    return double(sum) / 6.0;
}

struct Biquad {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // Coefficients for cutoff `fc` at rate `r`, divided by a0 here so that `process` needs no
    // division. `fc` has to stay below r / 2 for the filter to be valid.
    static Biquad make(bool highPass, double fc, double q, double r) {
        double w = kTwoPi * fc / r;
        double cw = std::cos(w), alpha = std::sin(w) / (2 * q);
        double a0 = 1 + alpha;
        Biquad f;
        if (highPass) {
            f.b0 = f.b2 = (1 + cw) / 2 / a0;
            f.b1 = -(1 + cw) / a0;
        } else {
            f.b0 = f.b2 = (1 - cw) / 2 / a0;
            f.b1 = (1 - cw) / a0;
        }
        f.a1 = -2 * cw / a0;
        f.a2 = (1 - alpha) / a0;
        return f;
    }
    double process(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    void reset() { x1 = x2 = y1 = y2 = 0; }
};

// A delay line fed back through a one-pole low-pass, so echoes lose treble as they fade; a
// `feedback` below 1 makes them die away. The buffer must hold at least one sample before
// `process` runs.
struct Comb {
    std::vector<float> buffer;
    size_t pos = 0;
    double store = 0;
    double feedback = 0.7, damping = 0.5;
    double process(double input) {
        double out = buffer[pos];
        store = out * (1 - damping) + store * damping;
        buffer[pos] = float(input + store * feedback);
        if (++pos == buffer.size()) pos = 0;
        return out;
    }
    void reset() {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        pos = 0;
        store = 0;
    }
};

// An impulse of 1 comes out as -0.5 at once, then as 1, 0.5, 0.25 and so on, one buffer length
// apart, which thickens the combs' echoes.
struct Allpass {
    std::vector<float> buffer;
    size_t pos = 0;
    double process(double input) {
        double b = buffer[pos];
        buffer[pos] = float(input + 0.5 * b);
        if (++pos == buffer.size()) pos = 0;
        return b - 0.5 * input;
    }
    void reset() {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        pos = 0;
    }
};

struct Delay {
    std::vector<float> buffer;
    size_t pos = 0;
    double process(double input) {
        double out = buffer[pos];
        buffer[pos] = float(input);
        if (++pos == buffer.size()) pos = 0;
        return out;
    }
    void reset() {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        pos = 0;
    }
};

struct Reverb {
    std::array<Comb, 3> combsL, combsR;
    Allpass allL, allR;
    // Lengths are given for 44.1 kHz and scaled, so the echo times hold at other rates: at 48 kHz
    // the first comb has 1695 samples. The right side is longer by `spread` (25 there, so 1720),
    // which makes the two sides differ and gives width.
    explicit Reverb(double r) {
        double s = r / 44100.0;
        long spread = nint(23 * s);
        const long lens[3] = {nint(1557 * s), nint(1422 * s), nint(1188 * s)};
        for (int i = 0; i < 3; ++i) {
            combsL[i].buffer.assign(size_t(std::max(1L, lens[i])), 0.0f);
            combsR[i].buffer.assign(size_t(std::max(1L, lens[i] + spread)), 0.0f);
        }
        allL.buffer.assign(size_t(std::max(1L, nint(225 * s))), 0.0f);
        allR.buffer.assign(size_t(std::max(1L, nint(225 * s) + spread)), 0.0f);
    }
    void process(double x, double& left, double& right) {
        left = allL.process((combsL[0].process(x) + combsL[1].process(x) + combsL[2].process(x)) / 3);
        right = allR.process((combsR[0].process(x) + combsR[1].process(x) + combsR[2].process(x)) / 3);
    }
    void reset() {
        for (auto& c : combsL) c.reset();
        for (auto& c : combsR) c.reset();
        allL.reset();
        allR.reset();
    }
};

// ---- the songs ------------------------------------------------------------

enum class Voice { energyKick, popSpark, lofiTap, nightDrive, trapBounce, pianoKeys };

// One song's settings. Pitches and cutoffs are in Hz; the drum lengths are fractions of a
// sixteenth step, so a kick longer than 1 is cut off by the step's end. No kick steps also means
// no fills.
struct SongRow {
    std::string_view raw;
    Voice voice;
    uint32_t seed;
    double bpm, kickBase, kickSweep, kickLength, clickHP;
    double snare1, snare2, snareLength, hatHP, metalBase, wet;
    std::array<std::array<double, 3>, 4> chords;
    uint16_t kickSteps, snareSteps, hatSteps;  // bit k set = step k
};

// Steps must be 0 to 15, the sixteenths of a bar: {0, 4, 8, 12} gives 0x1111.
constexpr uint16_t steps(std::initializer_list<int> s) {
    uint16_t m = 0;
    for (int k : s) m = uint16_t(m | (1u << k));
    return m;
}

// clang-format off
const std::array<SongRow, 6> kSongs{{
    {"energy-kick", Voice::energyKick, 14753431, 128, 60, 45, 0.88, 3500, 205, 225, 1.0, 9200, 46, 0.3,
     {{{110, 130.81, 164.81}, {87.31, 110, 130.81}, {130.81, 164.81, 196}, {98, 123.47, 146.83}}},
     steps({0, 4, 8, 12}), steps({4, 12}), steps({2, 6, 10, 14})},
    {"pop-spark", Voice::popSpark, 330364, 118, 56, 35, 0.88, 3000, 210, 230, 1.0, 9500, 46, 0.3,
     {{{130.81, 164.81, 196}, {196, 246.94, 293.66}, {220, 261.63, 329.63}, {174.61, 220, 261.63}}},
     steps({0, 6, 8}), steps({4, 12}), steps({0, 2, 4, 6, 8, 10, 12, 14})},
    {"lofi-tap", Voice::lofiTap, 4337, 84, 50, 18, 0.7, 1600, 165, 178, 0.75, 5200, 36, 0.3,
     {{{146.83, 174.61, 220}, {196, 246.94, 293.66}, {130.81, 164.81, 196}, {220, 261.63, 329.63}}},
     steps({0, 7}), steps({4, 12}), 0},
    {"night-drive", Voice::nightDrive, 55070, 100, 46, 55, 1.4, 2200, 160, 172, 1.3, 6200, 34, 0.32,
     {{{82.41, 98, 123.47}, {130.81, 164.81, 196}, {98, 123.47, 146.83}, {146.83, 185, 220}}},
     steps({0, 10}), steps({8}), steps({0, 4, 8, 12})},
    {"trap-bounce", Voice::trapBounce, 8104734, 140, 42, 30, 1.8, 3200, 195, 215, 1.1, 9000, 44, 0.2,
     {{{146.83, 174.61, 220}, {196, 233.08, 293.66}, {233.08, 293.66, 349.23}, {220, 261.63, 329.63}}},
     steps({0, 3, 10}), steps({8}), 0},
    {"piano-keys", Voice::pianoKeys, 596558, 66, 50, 20, 1.0, 2000, 180, 195, 1.0, 7000, 40, 0.35,
     {{{130.81, 164.81, 196}, {220, 261.63, 329.63}, {174.61, 220, 261.63}, {196, 246.94, 293.66}}},
     0, 0, 0},
}};
// clang-format on

uint64_t frameCountFor(double duration, double r) {
    double n = std::ceil(duration * r);
    // Written as a negated test so that not-a-number, like zero, yields one frame.
    if (!(n >= 1)) return 1;
    return uint64_t(n);
}

// A soft limiter: quiet input passes almost unchanged (0.78 x 1.3 = 1.014), while loud peaks bend
// towards 0.78 instead of clipping.
double master(double v) { return std::clamp(0.78 * tanhOf(1.3 * v), -1.0, 1.0); }

class Song final : public SynthSong {
public:
    Song(const SongRow& row, double duration, double r) : row_(row), L_(duration), r_(r), reverb_(r) {
        frames_ = frameCountFor(duration, r);
        beat_ = 60.0 / row.bpm;
        s16_ = beat_ / 4;
        beatsPerSecond_ = row.bpm / 60;
        s8_ = beat_ / 2;
        // Both drum cutoffs are capped below half the rate: at 8 kHz a hat cutoff of 9200 Hz
        // becomes 3600 Hz.
        clickHP_ = Biquad::make(true, std::max(std::min(row.clickHP, 0.45 * r), 20.0), 1.0, r);
        hatHP_ = Biquad::make(true, std::max(std::min(row.hatHP, 0.45 * r), 20.0), 0.9, r);
        washL_ = Biquad::make(false, std::clamp(0.45 * r, 20.0, 1100.0), 0.7, r);
        washR_ = Biquad::make(false, std::clamp(0.45 * r, 20.0, 1500.0), 0.7, r);
        delay_.buffer.assign(size_t(std::max(nint(0.01 * r), 1L)), 0.0f);
        noise_.state = row.seed;
    }

    void generate(float* left, float* right, size_t n) override {
        FlushSubnormals flush;
        // Time comes from the running index, not from a sum, so rounding does not build up and
        // block sizes leave the samples unchanged.
        for (size_t k = 0; k < n; ++k, ++i_) frame(double(i_) / r_, left[k], right[k]);
    }

private:
    const SongRow& row_;
    double L_, r_, beat_, s16_, s8_, beatsPerSecond_;
    Biquad clickHP_, hatHP_, washL_, washR_;
    Delay delay_;
    Reverb reverb_;
    // One stream feeds click, hats, snare and crackle, so adding, dropping or moving a single draw
    // changes the noise that follows.
    NoiseGenerator noise_{};
    double level_ = 0.45;
    uint64_t i_ = 0;

    bool has(uint16_t set, int step) const { return (set >> step) & 1; }
    uint32_t hash(int64_t i) const { return SynthSong::hash(row_.seed, i); }

    // Fades from the metallic tone to noise over the first `a` of the hit. The noise is drawn
    // before the branch, so each call uses up exactly one value.
    double hatSource(double x, double a, double t) {
        double n = noise_.next();
        if (x < a) return (x / a) * n + (1 - x / a) * metallicHatOsc(row_.metalBase, t);
        return n;
    }

    void reverbed(double x, double& vL, double& vR) {
        double rl, rr;
        reverb_.process(x, rl, rr);
        vL = x * (1 - row_.wet) + row_.wet * rl;
        vR = x * (1 - row_.wet) + row_.wet * rr;
    }

    void frame(double t, float& outL, float& outR) {
        double fadeIn = std::min(t * (1 / 0.35), 1.0);
        double fadeOut = std::min((L_ - t) * 1.25, 1.0);  // / 0.8
        // `B` counts beats and `S` sixteenths; `D` and `G` are the parts of the current one gone
        // by, and `J` is the bar. At 100 bpm, t = 2.76 s gives B = 4.6, D = 0.6, S = 18, G = 0.4,
        // step 2, J = 1.
        double B = t * beatsPerSecond_;
        double C = floorOf(B);
        double D = B - C;
        double S = floorOf(4 * B);
        double G = 4 * B - S;
        int64_t Ci = int64_t(C);
        int step = int(int64_t(S) % 16);
        int64_t J = Ci / 4;
        double barPos = (double(Ci % 4) + D) * 0.25;
        double tau = s16_ * G;
        const auto& chord = row_.chords[size_t((Ci / 8) % 4)];
        double f0 = chord[0], f1 = chord[1], f2 = chord[2];

        // The target moves on every 16 beats, and `level_` closes 0.00002 of the gap per frame,
        // roughly a one-second glide at 48 kHz, so sections swell instead of jumping.
        level_ = level_ + (kArrangement[size_t((Ci / 16) % 7)] - level_) * 0.00002;
        double dyn = 0.35 + 0.65 * level_;
        double kickLevel = 0.7 + 0.3 * level_;

        bool kickStep = has(row_.kickSteps, step);
        // Kept apart from the kick itself because some voices below pump or duck with it. The
        // bar's first step is accented, 1.15 against 0.95.
        double kickAmp = kickStep ? (step == 0 ? 1.15 : 0.95) * decay(G, row_.kickLength) : 0.0;
        double kick = sinTurns((row_.kickBase + row_.kickSweep * G) * tau) * kickAmp * 0.55;

        // A 4 ms noise burst sharpens the kick's start. The filter also runs on silence, so it can
        // ring out after the burst.
        double c = (kickStep && tau < 0.004) ? (1 - tau / 0.004) * noise_.next() : 0.0;
        double clickOut = clickHP_.process(c) * 0.4;

        double snare = 0, hat = 0;
        // Each eighth bar is a fill: the hat plays on every sixteenth and climbs from 0.08 to 0.43
        // across the bar, and a snare hit lands in its last 15 percent.
        if (J % 8 == 7) {
            if (row_.kickSteps != 0) {
                hat = (0.35 * barPos + 0.08) * hatSource(G, attack(s16_), t) * decay(G, 0.1) * dyn;
                if (barPos > 0.85) {
                    double x = (barPos - 0.85) / 0.15;
                    double q = noise_.next();
                    snare = ((sinTurns(row_.snare1 * tau) + sinTurns(row_.snare2 * tau + kSnarePhase)) * 0.5 *
                                 decay(x, 0.4) * 0.15 +
                             q * decay(x, 0.6) * 0.32) *
                            dyn;
                }
            }
        } else {
            if (has(row_.snareSteps, step)) {
                double n = noise_.next();
                snare = (n * decay(G, 0.72 * row_.snareLength) * 0.38 +
                         (sinTurns(row_.snare1 * tau) + sinTurns(row_.snare2 * tau + kSnarePhase)) * 0.5 *
                             decay(G, 0.32 * row_.snareLength) * 0.4) *
                        dyn;
            }
            if (row_.voice == Voice::trapBounce) {
                // The hash decides per beat, so the pattern varies yet repeats in every render.
                // About one beat in three becomes a roll of 4 or 6 hits, each louder than the
                // last.
                if (hash(Ci) % 3 != 0) {
                    double x = frac(2 * B);
                    hat = hatSource(x, attack(s8_), t) * decay(x, 0.2) * 0.1 * dyn;
                } else {
                    double rate = hash(Ci + 1000) % 2 == 0 ? 4 : 6;
                    double y = D * rate;
                    double k = floorOf(y);
                    double x = y - k;
                    hat = (0.07 + 0.05 * k) * hatSource(x, attack(beat_ / rate), t) * decay(x, 0.55) * dyn;
                }
            } else if (row_.voice == Voice::lofiTap) {
                double x, part;
                int half;
                // A swung pair: the first hat takes 0.68 of the beat, the second 0.32. Each half
                // has its own hash index, and about one in five is left out.
                if (D < 0.68) {
                    x = D / 0.68;
                    part = 0.68;
                    half = 0;
                } else {
                    x = (D - 0.68) / 0.32;
                    part = 0.32;
                    half = 1;
                }
                if (hash(2 * Ci + half) % 5 != 0)
                    hat = hatSource(x, attack(part * beat_), t) * decay(x, 0.22) * 0.11 * dyn;
            } else if (has(row_.hatSteps, step)) {
                hat = hatSource(G, attack(s16_), t) * decay(G, 0.24) * 0.12 * dyn;
            }
        }

        double hatL = hatHP_.process(hat);
        // The right side gets the same hat 10 ms later and slightly quieter, which widens it.
        double hatR = delay_.process(hatL) * 0.94;

        double m = 0, vL = 0, vR = 0;
        switch (row_.voice) {
            case Voice::energyKick: {
                double note = Ci % 4 == 0 ? f0 : f1;
                double bass = sinTurns(note * t) + 0.15 * sinTurns(2 * note * t);
                // The bass swells with the kick, from 0.6 up to 1.06 on an accented step.
                double pump = 0.6 + 0.4 * kickAmp;
                double pad = sinTurns(2 * f2 * t);
                double lfo = sinTurns((row_.bpm / 60) * t);
                m = dyn * (0.05 * lfo * pad + 0.16 * pump * bass);
                break;
            }
            case Voice::popSpark: {
                const double notes[4] = {2 * f0, 2 * f1, 2 * f2, 4 * f0};
                const auto& order = kArpPatterns[hashPick(row_.seed, Ci / 16, 3)];
                int64_t e = int64_t(floorOf(2 * B));
                double note = notes[order[size_t(e % 4)]];
                double x = frac(2 * B);
                double pluck = 2 * (frac(note * t) - 0.5) * decay(x, 0.45) * 0.14 * dyn;
                reverbed(pluck, vL, vR);
                m = sinTurns(f0 * t) * 0.1 * dyn;
                break;
            }
            case Voice::lofiTap: {
                static const double d = detune(7);
                // The detuned pair beats at 2 x f0 x d, a slow wobble of about 1.2 Hz at 146.83
                // Hz.
                double x = dyn * ((sinTurns(f0 * (1 + d) * t) + sinTurns(f0 * (1 - d) * t)) * 0.05 +
                                  sinTurns(f1 * t + 0.3 / kTwoPi) * 0.07 + sinTurns(f2 * t + 0.7 / kTwoPi) * 0.05);
                reverbed(x, vL, vR);
                double crackle = 0.015 * noise_.next();
                vL += crackle;
                vR += crackle;
                break;
            }
            case Voice::nightDrive: {
                static const double d = detune(8);
                // An accented kick pulls the pad down to 1 - 0.55 x 1.15, about 0.37; it recovers
                // as the kick decays.
                double duck = 1 - 0.55 * kickAmp;
                double x = dyn * duck *
                           ((sinTurns(f0 * (1 + d) * t) + sinTurns(f0 * (1 - d) * t)) * 0.07 + sinTurns(f1 * t) * 0.08 +
                            sinTurns(f2 * t) * 0.05);
                reverbed(x, vL, vR);
                break;
            }
            case Voice::trapBounce: {
                double lead = 0;
                if (Ci % 4 % 2 == 0) {
                    const double notes[3] = {2 * f0, 2 * f1, 2 * f2};
                    double note = notes[hash(2 * J + (Ci % 4) / 2) % 3];
                    static const double d = detune(15);
                    lead = (sinTurns(note * (1 + d) * t) + sinTurns(note * (1 - d) * t)) * 0.5 * decay(D, 0.55) * 0.12 *
                           dyn;
                }
                // Called on beats without a lead too, so the reverb tail rings on.
                reverbed(lead, vL, vR);
                m = sinTurns(0.5 * f0 * t) * 0.14 * dyn;
                break;
            }
            case Voice::pianoKeys: {
                const double notes[4] = {f0, f1, f2, 2 * f0};
                const auto& order = kArpPatterns[hashPick(row_.seed, Ci / 16, 3)];
                double note = notes[order[size_t(Ci % 4)]];
                // Decays in seconds: a beat at 66 bpm lasts 0.91 s, so a note is still at 0.52
                // when the next replaces it.
                double env = std::exp(-D * beat_ / 1.4);
                static const double d = detune(6);
                double x = ((sinTurns(note * (1 + d) * t) + sinTurns(note * (1 - d) * t)) * 0.5 +
                            0.25 * sinTurns(2 * note * t) + 0.1 * sinTurns(3 * note * t)) *
                           env * 0.22 * dyn;
                reverbed(x, vL, vR);
                break;
            }
        }

        double centre = kickLevel * (kick + clickOut) + snare + m;
        double gain = fadeIn * fadeOut * 0.85;
        double left = (hatL + centre + vL) * gain;
        double right = (hatR + centre + vR) * gain;
        // A value that is not finite would circulate in the feedback paths for good, so this frame
        // is silent and the filter memories are cleared; noise and position carry on.
        if (!std::isfinite(left) || !std::isfinite(right)) {
            clickHP_.reset();
            hatHP_.reset();
            delay_.reset();
            reverb_.reset();
            washL_.reset();
            washR_.reset();
            outL = outR = 0.0f;
            return;
        }
        outL = float(master(left));
        outR = float(master(right));
    }
};

// Filtered noise that swells like surf; no beat, no arrangement.
class OceanWash final : public SynthSong {
public:
    OceanWash(double duration, double r) : L_(duration), r_(r) {
        frames_ = frameCountFor(duration, r);
        washL_ = Biquad::make(false, std::clamp(0.45 * r, 20.0, 1100.0), 0.7, r);
        washR_ = Biquad::make(false, std::clamp(0.45 * r, 20.0, 1500.0), 0.7, r);
    }

    void generate(float* left, float* right, size_t n) override {
        FlushSubnormals flush;
        for (size_t k = 0; k < n; ++k, ++i_) frame(double(i_) / r_, left[k], right[k]);
    }

private:
    static constexpr uint32_t kSeed = 846353;
    double L_, r_;
    Biquad washL_, washR_;
    NoiseGenerator noise_{kSeed};
    double drift_ = 0;
    uint64_t i_ = 0;

    void frame(double t, float& outL, float& outR) {
        double fadeIn = std::min(t * (1 / 0.35), 1.0);
        double fadeOut = std::min((L_ - t) * 1.25, 1.0);  // / 0.8
        double nL = noise_.next();
        double nR = noise_.next();
        double fL = washL_.process(nL), fR = washR_.process(nR);
        // A slow average of the left noise, time constant 20000 frames, heard as a rumble in the
        // centre.
        drift_ = 0.99995 * drift_ + 0.00005 * nL;
        double swell = 0.45 * sinTurns(0.07 * t) + 0.55;
        // About one 18 s window in five gets an extra wave. The product of the sines is 0 at p = 0
        // and p = 1, so `wave` joins its neighbours at 1 without a jump; at p = 0.25 it is about
        // 1.25.
        int64_t k = int64_t(floorOf(t / 18));
        double wave = 1;
        if (SynthSong::hash(kSeed, k) % 5 == 0) {
            double p = std::fmod(t, 18.0) / 18.0;
            wave = 1 + 0.35 * sinTurns(p) * sinTurns(0.5 * p);
        }
        double amp =
            (0.7 + 0.3 * sinTurns(0.04 * t + 1.2 / kTwoPi)) * swell * wave * (0.85 + 0.15 * sinTurns(0.0028 * t));
        double centre = 0.03 * sinTurns(72 * t) * swell + 0.25 * drift_;
        double gain = fadeIn * fadeOut * 0.85;
        double left = (centre + 0.2 * amp * fL) * gain;
        double right = (centre + 0.2 * amp * fR) * gain;
        if (!std::isfinite(left) || !std::isfinite(right)) {
            washL_.reset();
            washR_.reset();
            outL = outR = 0.0f;
            return;
        }
        outL = float(master(left));
        outR = float(master(right));
    }
};

}  // namespace

uint32_t SynthSong::hash(uint32_t seed, int64_t index) {
    // Adding 1 keeps index 0 from making the product 0, which would leave only the seed.
    uint32_t h = uint32_t(uint64_t(index + 1) * 2654435761ull) ^ seed;
    h ^= h >> 15;
    h *= 2246822507u;
    h ^= h >> 13;
    h *= 3266489909u;
    h ^= h >> 16;
    return h;
}

std::unique_ptr<SynthSong> SynthSong::make(std::string_view rawValue, double duration, double sampleRate) {
    // An unusable rate gives no song, while an unusable duration falls back to 0, which still
    // renders one frame.
    if (!std::isfinite(sampleRate) || sampleRate < 1) return nullptr;
    if (!std::isfinite(duration) || duration < 0) duration = 0;
    if (rawValue == "ocean-wash") return std::make_unique<OceanWash>(duration, sampleRate);
    for (const auto& row : kSongs)
        if (row.raw == rawValue) return std::make_unique<Song>(row, duration, sampleRate);
    return nullptr;
}

}  // namespace vantrel::detail
