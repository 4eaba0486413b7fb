// Small damaged or hostile files that once made the readers take gigabytes,
// minutes or memory outside their buffers. Each must end with a clear error or
// sound and pictures of bounded size, and the test process stays small.
#include "Platform/Media/AudioDecoder.h"
#include "Platform/Media/FrameGrabber.h"
#include "Platform/Media/MovieReader.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using namespace vantrel;

namespace {

std::string corpusFile(const char* target, const char* name) {
    return (std::filesystem::path(VANTREL_SOURCE_DIR) / "tests/fuzz/corpus" / target / name).string();
}

double peakMegabytes() {
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024.0;
}

// Far more than any of these files holds, far less than the bad headers claim.
constexpr size_t kMostFrames = 48000 * 60;

struct AudioCase {
    const char* file;
    bool opens;  // refused at once, or read with checked times
};

void PrintTo(const AudioCase& c, std::ostream* os) { *os << c.file; }

class HostileAudio : public ::testing::TestWithParam<AudioCase> {};

}  // namespace

TEST_P(HostileAudio, EndsWithAnErrorOrBoundedSound) {
    const AudioCase c = GetParam();
    auto decoder = AudioDecoder::open(corpusFile("audio-decoder", c.file), {48000, 2});
    ASSERT_EQ(decoder.ok(), c.opens) << (decoder.ok() ? "" : decoder.error().message);
    if (!decoder) {
        EXPECT_EQ(decoder.error().kind, MediaError::Kind::unreadable);
    } else {
        std::vector<float> buffer(8192 * 2);
        // From the start, then from times whose sample index lands beyond
        // 2^31 and beyond anything the file holds.
        for (double at : {-1.0, 0.0, 0.5, 45000.0, 89478.5, 1e7, 1e12}) {
            SCOPED_TRACE(at);
            if (at >= 0 && !decoder.value()->seek(at)) continue;
            size_t total = 0;
            while (size_t n = decoder.value()->read(buffer.data(), 8192)) {
                ASSERT_LE(n, size_t(8192));
                total += n;
                ASSERT_LE(total, kMostFrames);
            }
            EXPECT_TRUE(std::isfinite(decoder.value()->position()));
        }
    }
    EXPECT_LT(peakMegabytes(), 300.0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileAudio,
    ::testing::Values(AudioCase{"fmp4-fragment-time-negative.mp4", true},
                      AudioCase{"fmp4-fragment-time-huge.mp4", true}, AudioCase{"wav-claims-906mhz.wav", false},
                      AudioCase{"wav-claims-906mhz-long.wav", false}, AudioCase{"wav-claims-1hz.wav", false},
                      AudioCase{"wav-claims-1hz-long.wav", false}, AudioCase{"wav-80-bytes-huge-header.wav", false}),
    [](const auto& info) {
        std::string n = info.param.file;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// A picture whose header claims 16384 x 16000 pixels is refused before any
// frame of that size is made, for a full reader and for a thumbnail.
TEST(HostileMovie, AnAbsurdPictureSizeIsRefusedBeforeDecoding) {
    auto reader = MovieReader::open(corpusFile("movie-reader", "qtrle-claims-16384x16000.mov"));
    ASSERT_FALSE(reader.ok());
    EXPECT_EQ(reader.error().kind, MediaError::Kind::unreadable);

    FrameOutput thumbnail;
    thumbnail.size = QSize(160, 100);
    auto grabber = FrameGrabber::open(corpusFile("frame-grabber", "qtrle-claims-16384x16000.mov"), thumbnail);
    ASSERT_FALSE(grabber.ok());
    EXPECT_EQ(grabber.error().kind, MediaError::Kind::unreadable);
    EXPECT_LT(peakMegabytes(), 300.0);
}
