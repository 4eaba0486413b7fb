/*
 * Checks an audio decoder by feeding it sound whose length, level and pitch are known in advance.
 * One helper writes a short movie with a sine tone through the movie writer, and the parameterized
 * test decodes it at another rate and channel count, measures the samples, then seeks inside the
 * tone and before its start. Two further tests stand apart: one asks for an impossible output
 * format, the other builds a WAV by hand, byte by byte, and counts the samples that come back at
 * several rates.
 */
#include "Platform/Media/AudioDecoder.h"
#include "Platform/Media/MovieReader.h"

#include "MediaTestSupport.h"

#include <algorithm>
#include <fstream>
#include <cmath>
#include <vector>

using namespace vantrel;
using namespace vantrel::test;

namespace {

struct ToneCase {
    const char* name;
    const char* file;
    MovieWriterOptions::AudioCodec codec;
    int sourceRate, sourceChannels;
    AudioFormat out;
    int countTolerance;  // samples; AAC frames the tone's end
};

// GoogleTest finds this by argument type and shows the case's name in failures instead of a dump
// of its bytes.
void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

class AudioDecoderTest : public ::testing::TestWithParam<ToneCase> {};

constexpr double kToneSeconds = 1.5, kFrequency = 1000, kAmplitude = 0.5;

// Returns void because the ASSERT macros inside it need that. The same sine goes to every channel,
// so each output channel can be held to the same level and pitch after mixing up or down.
void writeToneMovie(const std::string& path, const ToneCase& c) {
    MovieWriterOptions options;
    options.width = 32;
    options.height = 32;
    options.audio = true;
    options.audioCodec = c.codec;
    options.sampleRate = c.sourceRate;
    options.channels = c.sourceChannels;
    auto writer = MovieWriter::create(path, options);
    ASSERT_TRUE(writer.ok()) << writer.error().message;
    QImage black(32, 32, QImage::Format_RGB32);
    black.fill(Qt::black);
    for (int i = 0; i < 45; ++i) writer.value()->addFrame(black);
    // Counted per channel: 1.5 s at 44100 Hz gives 66150, written as 66 chunks of 1000 and a last
    // one of 150.
    const int total = static_cast<int>(kToneSeconds * c.sourceRate);
    std::vector<float> chunk;
    for (int start = 0; start < total; start += 1000) {  // odd chunk sizes on purpose
        chunk.clear();
        // The phase comes from the absolute index i, not the place in the chunk, so the sine runs
        // on without a jump where chunks meet.
        for (int i = start; i < std::min(start + 1000, total); ++i)
            for (int ch = 0; ch < c.sourceChannels; ++ch)
                chunk.push_back(static_cast<float>(kAmplitude * std::sin(2 * M_PI * kFrequency * i / c.sourceRate)));
        ASSERT_TRUE(writer.value()->addAudio(chunk.data(), chunk.size() / c.sourceChannels));
    }
    ASSERT_FALSE(writer.value()->finish());
}

}  // namespace

// A generated tone comes back with the right length, level and pitch at the
// asked rate and channel count, read in fixed chunks.
TEST_P(AudioDecoderTest, DecodesAToneAtTheAskedFormat) {
    const ToneCase c = GetParam();
    TempDir dir;
    const std::string path = dir.file(c.file);
    writeToneMovie(path, c);

    auto opened = AudioDecoder::open(path, c.out);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    AudioDecoder& decoder = *opened.value();
    EXPECT_EQ(decoder.info().sampleRate, c.sourceRate);
    EXPECT_EQ(decoder.info().channels, c.sourceChannels);
    EXPECT_NEAR(decoder.position(), 0.0, 1e-9);

    const int ch = c.out.channels;
    std::vector<float> all, chunk(4096 * ch);
    for (;;) {
        // The count is per channel, while the buffer holds interleaved samples; hence n * ch
        // values are kept.
        const size_t n = decoder.read(chunk.data(), 4096);
        if (n == 0) break;
        all.insert(all.end(), chunk.begin(), chunk.begin() + n * ch);
    }
    EXPECT_FALSE(decoder.error());
    const long frames = static_cast<long>(all.size() / ch);
    EXPECT_NEAR(frames, kToneSeconds * c.out.sampleRate, c.countTolerance);
    EXPECT_NEAR(decoder.position(), frames / double(c.out.sampleRate), 1e-9);

    // Level and pitch over the middle second, on every channel.
    const long from = c.out.sampleRate / 4, to = from + c.out.sampleRate;
    // At 48000 Hz the window runs from 12000 to 60000, leaving a quarter second out at each end of
    // the tone so that codec edges don't disturb the measurement. A sine of amplitude 0.5 has an
    // RMS of about 0.354, and 1000 Hz changes sign 2000 times in a second.
    for (int k = 0; k < ch; ++k) {
        double sum = 0;
        int crossings = 0;
        for (long i = from; i < to; ++i) {
            const float s = all[i * ch + k];
            sum += double(s) * s;
            if ((all[(i - 1) * ch + k] < 0) != (s < 0)) ++crossings;
        }
        EXPECT_NEAR(std::sqrt(sum / (to - from)), kAmplitude / std::sqrt(2.0), 0.01) << "channel " << k;
        EXPECT_NEAR(crossings, 2 * kFrequency, 4) << "channel " << k;
    }

    // Seeking lands on the asked time; the rest of the tone follows.
    ASSERT_TRUE(decoder.seek(1.0));
    EXPECT_NEAR(decoder.position(), 1.0, 1e-9);
    long rest = 0;
    while (const size_t n = decoder.read(chunk.data(), 4096)) rest += static_cast<long>(n);
    EXPECT_NEAR(rest, (kToneSeconds - 1.0) * c.out.sampleRate, c.countTolerance);

    // Before the sound starts, silence keeps the samples on the asked time.
    ASSERT_TRUE(decoder.seek(-0.25));
    EXPECT_NEAR(decoder.position(), -0.25, 1e-9);
    const size_t lead = static_cast<size_t>(0.25 * c.out.sampleRate);
    // At 48000 Hz this asks for 12000 silent frames and 480 of tone, ten cycles, enough to reach a
    // peak. The checks below skip a few frames around the boundary, where resampling may smear the
    // onset.
    std::vector<float> head = decoder.read(lead + c.out.sampleRate / 100);
    ASSERT_EQ(head.size(), (lead + c.out.sampleRate / 100) * ch);
    EXPECT_TRUE(std::all_of(head.begin(), head.begin() + (lead - 1) * ch, [](float s) { return s == 0.0f; }));
    EXPECT_GT(*std::max_element(head.begin() + (lead + 2) * ch, head.end()), 0.3f);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AudioDecoderTest,
    ::testing::Values(
        ToneCase{"aac_mono_to_stereo", "tone.mp4", MovieWriterOptions::AudioCodec::aac, 44100, 1, {48000, 2}, 300},
        ToneCase{"pcm_stereo_to_mono", "tone.mov", MovieWriterOptions::AudioCodec::pcm, 48000, 2, {16000, 1}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The path doesn't exist either, so expecting invalidArgument also requires the bad rate to be
// reported ahead of the missing file.
TEST(AudioDecoder, RefusesAnUnusableFormat) {
    auto decoder = AudioDecoder::open("/nonexistent.m4a", AudioFormat{0, 2});
    ASSERT_FALSE(decoder.ok());
    EXPECT_EQ(decoder.error().kind, MediaError::Kind::invalidArgument);
}

// A plain WAV names no channel positions; converting its rate must still give
// every sample (a resampler made anew for each packet would drop its tail).
TEST(AudioDecoderFormats, AWavWithoutChannelPositionsKeepsItsLength) {
    TempDir dir;
    const std::string path = dir.file("plain.wav");
    {
        const uint32_t frames = 48000, bytes = frames * 2 * 4;
        // Closed at the end of this block, so the whole file is written out before a decoder opens
        // it.
        std::ofstream f(path, std::ios::binary);
        auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        f.write("RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and
        // 8 for the data header make 36, plus 384000 of samples.
        u32(36 + bytes);
        f.write("WAVEfmt ", 8);
        u32(16);
        u16(3);  // IEEE float, no channel mask
        u16(2);
        u32(48000);
        u32(48000 * 8);
        u16(8);
        u16(32);
        f.write("data", 4);
        u32(bytes);
        for (uint32_t i = 0; i < frames; ++i) {
            const float v = static_cast<float>(0.5 * std::sin(2 * M_PI * 440 * i / 48000.0));
            f.write(reinterpret_cast<const char*>(&v), 4);
            f.write(reinterpret_cast<const char*>(&v), 4);
        }
    }
    for (AudioFormat out : {AudioFormat{16000, 1}, AudioFormat{44100, 2}, AudioFormat{48000, 2}}) {
        SCOPED_TRACE(out.sampleRate);
        auto decoder = AudioDecoder::open(path, out);
        ASSERT_TRUE(decoder.ok()) << decoder.error().message;
        // Sized for two channels, which also covers the mono case.
        std::vector<float> chunk(4096 * 2);
        size_t total = 0;
        while (size_t n = decoder.value()->read(chunk.data(), 4096)) total += n;
        // The file lasts exactly one second, so the expected count per channel equals the output
        // rate, such as 16000 for the first format.
        EXPECT_NEAR(double(total), double(out.sampleRate), 2.0);
    }
}
