#pragma once
// Small fixtures for the audio tests: a private temporary folder, float WAV
// files written sample-exact, and the ffmpeg command line for compressed files.
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantrel::test {

// Sets VANTREL_MUSIC_DIR for one test.
struct MusicDirEnv {
    explicit MusicDirEnv(const fs::path& p) { setenv("VANTREL_MUSIC_DIR", p.c_str(), 1); }
    ~MusicDirEnv() { unsetenv("VANTREL_MUSIC_DIR"); }
};

// A 32-bit float WAV file; `channels` holds one vector per channel.
inline void writeWav(const fs::path& p, int rate, const std::vector<std::vector<float>>& channels) {
    uint16_t ch = uint16_t(channels.size());
    uint32_t frames = uint32_t(channels.empty() ? 0 : channels[0].size());
    uint32_t dataBytes = frames * ch * 4;
    std::ofstream f(p, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + dataBytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(3);  // IEEE float
    u16(ch);
    u32(uint32_t(rate));
    u32(uint32_t(rate) * ch * 4);
    u16(uint16_t(ch * 4));
    u16(32);
    f.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint16_t c = 0; c < ch; ++c) f.write(reinterpret_cast<const char*>(&channels[c][i]), 4);
}

inline std::vector<float> sine(double freq, double amplitude, int rate, size_t frames, double phase = 0) {
    std::vector<float> v(frames);
    for (size_t i = 0; i < frames; ++i) v[i] = float(amplitude * std::sin(2 * M_PI * freq * double(i) / rate + phase));
    return v;
}

// Runs the ffmpeg command line quietly; true when it succeeded.
inline bool ffmpeg(const std::string& args) {
    std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args;
    return std::system(cmd.c_str()) == 0;
}

// Points the temporary folder at a fresh folder of this test's own while it
// lives, so that files other tests make at the same time are not counted.
struct PrivateTempEnv {
    PrivateTempEnv() : saved_(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "") {
        setenv("TMPDIR", dir_.path().c_str(), 1);
    }
    ~PrivateTempEnv() {
        if (saved_.empty()) unsetenv("TMPDIR");
        else setenv("TMPDIR", saved_.c_str(), 1);
    }
    PrivateTempEnv(const PrivateTempEnv&) = delete;
    PrivateTempEnv& operator=(const PrivateTempEnv&) = delete;

private:
    std::string saved_;
    TempDir dir_;
};

// Files in the system temporary folder whose names start with `prefix`.
inline std::vector<fs::path> tempFilesWithPrefix(const std::string& prefix) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(fs::temp_directory_path()))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
}

// RMS level in dB of samples [from, to).
inline double rmsDb(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    double ms = sum / double(to - from);
    return ms > 0 ? 10 * std::log10(ms) : -200;
}

}  // namespace vantrel::test
