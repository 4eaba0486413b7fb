// The microphone's file as a crash leaves it and as a stop finishes it: the
// recording file copied in the middle of a take still finishes into a file
// that plays what was recorded up to then, at the same times as the file a
// stop finishes.
#include "Platform/Media/AudioDecoder.h"
#include "Platform/Media/CaptureFile.h"
#include "Platform/Media/MicFileWriter.h"
#include "Platform/Media/MovieReader.h"

#include "../Support/RunCommand.h"
#include "../Support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = MicFileWriter::kSampleRate;
constexpr double kBurstAt = 0.5;

// The whole file as mono samples, and where its burst of sound begins.
struct Heard {
    double duration = 0;
    double onset = -1;
};
Heard hear(const fs::path& file) {
    auto decoder = AudioDecoder::open(file.string(), AudioFormat{kRate, 1});
    EXPECT_TRUE(decoder.ok()) << file;
    if (!decoder.ok()) return {};
    std::vector<float> all;
    for (std::vector<float> chunk; !(chunk = (*decoder)->read(4096)).empty();)
        all.insert(all.end(), chunk.begin(), chunk.end());
    Heard h;
    h.duration = double(all.size()) / kRate;
    for (size_t i = 0; i < all.size(); ++i)
        if (std::abs(all[i]) > 0.2) {
            h.onset = double(i) / kRate;
            break;
        }
    return h;
}

// A recording file of `seconds` of a tone, through the microphone's writer,
// left unfinished at `destination`'s recording name.
std::unique_ptr<MicFileWriter> recordTone(const fs::path& destination, double seconds) {
    auto writer = MicFileWriter::create(destination);
    EXPECT_TRUE(writer);
    if (!writer) return nullptr;
    std::vector<float> samples(size_t(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(0.3 * std::sin(2 * M_PI * 440 * double(i) / kRate));
    // In the 10 ms pieces the microphone's recorder hands over; a write the
    // disk refuses shows in finish().
    for (size_t at = 0; at < samples.size(); at += kRate / 100)
        writer->write(samples.data() + at, std::min<size_t>(kRate / 100, samples.size() - at));
    return writer;
}

std::vector<std::string> hiddenCopies(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".finishing-") != std::string::npos)
            names.push_back(e.path().filename().string());
    return names;
}

// Big-endian fields of a Flash video file.
void putBE(std::string& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xff);
}

void flvTag(std::string& out, uint8_t type, uint32_t ms, const std::string& data) {
    out += char(type);
    putBE(out, uint32_t(data.size()), 3);
    putBE(out, ms & 0xffffff, 3);
    out += char(ms >> 24);
    putBE(out, 0, 3);
    out += data;
    putBE(out, uint32_t(11 + data.size()), 4);
}

// Files of this process may grow to `bytes` at most while it lives: a write
// past that fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

TEST(CaptureFile, AFinishThatFailsKeepsWhatWasRecordedForALaterTry) {
    struct Case {
        const char* what;
        bool nameTaken;       // by a folder of the user's: the copy cannot take its name
        rlim_t roomToRecord;  // bytes the recording may grow to, as on a disk that fills up
        double recorded;      // seconds that reached the recording
        double tolerance;
    };
    for (const Case& c : {Case{"the finished file's name is taken", true, RLIM_INFINITY, 3.0, 0.03},
                          Case{"the recording itself could not be written to its end", false, 24000, 1.5, 0.6}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = fs::path(dir.path()) / "mic.m4a";
        const fs::path partial = CaptureFile::partialOf(file);
        if (c.nameTaken) fs::create_directories(file / "kept");
        {
            FileSizeLimit disk(c.roomToRecord);
            auto writer = recordTone(file, 3.0);
            ASSERT_TRUE(writer);
            EXPECT_FALSE(writer->finish());
            EXPECT_NE(writer->finishProblem(), "");
        }
        ASSERT_TRUE(fs::is_regular_file(partial)) << "what was recorded stays";
        EXPECT_EQ(hiddenCopies(dir.path()), std::vector<std::string>{});
        EXPECT_GT(hear(partial).duration, c.recorded - 1.0) << "and reads as it is";
        fs::remove_all(file);

        // A try whose copy cannot be written to its end changes nothing.
        const uintmax_t size = fs::file_size(partial);
        {
            FileSizeLimit disk(size / 2);
            EXPECT_NE(CaptureFile::finish(file), "");
        }
        EXPECT_EQ(fs::file_size(partial), size);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(hiddenCopies(dir.path()), std::vector<std::string>{});

        // With room, a later try finishes it: all of what reached the disk.
        ASSERT_EQ(CaptureFile::finish(file), "");
        EXPECT_NEAR(hear(file).duration, c.recorded, c.tolerance);
        EXPECT_FALSE(fs::exists(partial));
    }
}

TEST(CaptureFile, AFolderWithoutRoomForTheCopyIsToldBeforeCopying) {
    TempDir dir;
    const fs::path file = fs::path(dir.path()) / "webcam.mov";
    EXPECT_EQ(CaptureFile::roomProblem(file, 1), "");
    const std::string problem = CaptureFile::roomProblem(file, uintmax_t(1) << 62);
    EXPECT_EQ(problem.rfind("Not enough free space to finish webcam.mov: it needs 4611686018.4 GB in " +
                                fs::path(dir.path()).string() + ", and ",
                            0),
              0u)
        << problem;
    EXPECT_TRUE(problem.ends_with(" is free")) << problem;
}

TEST(CaptureFile, TheRoomMessageNeverGivesTheNeededAndTheFreeSpaceOneText) {
    auto message = [](uintmax_t needs, uintmax_t free) {
        return CaptureFile::noRoomText("/videos/take/mic.m4a", "/videos/take", needs, free);
    };
    struct Row {
        uintmax_t needs, free;
        const char* needsText;
        const char* freeText;
    };
    for (const Row& r : {Row{1'400'000, 600'000, "1.4 MB", "0.6 MB"}, Row{1'049'000, 1'000'400, "1.05 MB", "1.00 MB"},
                         Row{1'000'000, 999'999, "1000000 bytes", "999999 bytes"},
                         Row{3'640'000'000, 3'600'000'000, "3.64 GB", "3.60 GB"},
                         Row{5'000'000, 300'000, "5 MB", "300 KB"}, Row{2'000'000, 0, "2 MB", "0 bytes"},
                         Row{1'700, 1'200, "2 KB", "1 KB"}, Row{999, 998, "999 bytes", "998 bytes"},
                         Row{uintmax_t(1) << 62, 50'000'000'000, "4611686018.4 GB", "50.0 GB"}})
        EXPECT_EQ(message(r.needs, r.free), std::string("Not enough free space to finish mic.m4a: it needs ") +
                                                r.needsText + " in /videos/take, and " + r.freeText + " is free");
    // Any two sizes a byte apart, around every unit's steps, read apart.
    for (uintmax_t step = 10; step <= 100'000'000'000'000; step *= 10)
        for (uintmax_t needs : {step - 1, step, step + 1, step + step / 2, step * 999 / 1000})
            for (uintmax_t free : {needs - 1, needs * 999 / 1000, needs / 2}) {
                if (free >= needs) continue;
                const std::string text = message(needs, free);
                const std::string needsText =
                    text.substr(text.find("needs ") + 6, text.find(" in ") - text.find("needs ") - 6);
                const std::string freeText =
                    text.substr(text.find(", and ") + 6, text.find(" is free") - text.find(", and ") - 6);
                EXPECT_NE(needsText, freeText) << text;
            }
}

// The whole file, byte for byte.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CaptureFile, OnlyTheEndOfTheFileOrItsTornLastFragmentEndsTheCopy) {
    // Six seconds of a tone as a crash leaves them: whole fragments, the last
    // perhaps not yet written.
    TempDir recorded;
    const fs::path source = CaptureFile::partialOf(fs::path(recorded.path()) / "mic.m4a");
    auto writer = recordTone(fs::path(recorded.path()) / "mic.m4a", 6.0);
    ASSERT_TRUE(writer);
    const std::string whole = bytesOf(source);
    writer.reset();
    ASSERT_GT(whole.size(), 60'000u);

    struct Case {
        const char* what;
        size_t failFrom;  // reads at and after this byte fail with an I/O error
        size_t keep;      // bytes of the recording on the disk
        bool finishes;
    };
    for (const Case& c : {Case{"the disk refuses a read in the middle", whole.size() / 2, whole.size(), false},
                          Case{"the disk refuses a read near the end", whole.size() - 2'000, whole.size(), false},
                          Case{"the disk refuses to read the header", 100, whole.size(), false},
                          Case{"the last fragment is torn", SIZE_MAX, whole.size() - 300, true}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = fs::path(dir.path()) / "mic.m4a";
        const fs::path partial = CaptureFile::partialOf(file);
        std::ofstream(partial, std::ios::binary) << whole.substr(0, c.keep);
        const std::string before = bytesOf(partial);
        // A disk with a bad stretch: a read reaching it stops short of it,
        // the next one fails.
        auto badDisk = [&](int fd, void* buffer, size_t size, off_t at) -> ssize_t {
            if (size_t(at) >= c.failFrom) {
                errno = EIO;
                return -1;
            }
            return ::pread(fd, buffer, std::min(size, c.failFrom - size_t(at)), at);
        };
        const std::string error = CaptureFile::finish(file, badDisk);
        if (c.finishes) {
            ASSERT_EQ(error, "");
            EXPECT_GT(hear(file).duration, 5.0) << "only the torn fragment is lost";
            EXPECT_FALSE(fs::exists(partial));
            continue;
        }
        EXPECT_NE(error.find("mic.m4a could not be read from the disk (Input/output error)"), std::string::npos)
            << error;
        EXPECT_NE(error.find("kept as recorded"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(bytesOf(partial), before) << "the recording is kept byte for byte";
        EXPECT_EQ(hiddenCopies(dir.path()), std::vector<std::string>{});
        // Read again without the fault, it finishes whole.
        ASSERT_EQ(CaptureFile::finish(file), "");
        EXPECT_GT(hear(file).duration, 5.0);
    }
}

// The size a box of `movie` at `at` gives itself.
uint32_t sizeAt(const std::string& movie, size_t at) {
    uint32_t size = 0;
    for (size_t i = 0; i < 4; ++i) size = size << 8 | uint8_t(movie[at + i]);
    return size;
}

// Where each top-level box of a movie begins, by type.
std::vector<std::pair<std::string, size_t>> boxesOf(const std::string& movie) {
    std::vector<std::pair<std::string, size_t>> boxes;
    for (size_t at = 0; at + 8 <= movie.size();) {
        const uint32_t size = sizeAt(movie, at);
        boxes.emplace_back(movie.substr(at + 4, 4), at);
        if (size < 8) break;
        at += size;
    }
    return boxes;
}

// The frames a movie decodes to, all of them without an error; -1 when it
// does not open.
int framesOf(const fs::path& movie) {
    auto reader = MovieReader::open(movie.string());
    EXPECT_TRUE(reader.ok()) << movie;
    if (!reader.ok()) return -1;
    int frames = 0;
    while ((*reader)->nextFrame()) ++frames;
    EXPECT_FALSE((*reader)->error()) << (*reader)->error()->message;
    return frames;
}

TEST(CaptureFile, OnlyATornLastFragmentIsLeftOutAndDamageBeforeWholeFragmentsKeepsTheFile) {
    // A webcam recording of six fragments of fifteen frames, in the form the
    // camera's writer gives it while it records.
    TempDir made;
    const std::string recorded = made.file("webcam.mov");
    run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=30 -t 3 -c:v libx264 -preset ultrafast "
        "-pix_fmt yuv420p -movflags +empty_moov+delay_moov+default_base_moof -frag_duration 500000 '" +
        recorded + "'");
    const std::string whole = bytesOf(recorded);
    std::vector<size_t> moofs;
    for (const auto& [type, at] : boxesOf(whole))
        if (type == "moof") moofs.push_back(at);
    ASSERT_EQ(moofs.size(), 6u);
    const size_t last = moofs[5], fourth = moofs[3];
    const size_t lastMedia = last + sizeAt(whole, last);
    ASSERT_EQ(whole.substr(lastMedia + 4, 4), "mdat");
    // The fourth fragment's header with another size.
    auto sized = [&](uint32_t size) {
        std::string bytes = whole;
        for (int i = 0; i < 4; ++i) bytes[fourth + size_t(i)] = char(size >> (24 - 8 * i));
        return bytes;
    };

    struct Case {
        const char* what;
        std::string bytes;
        int frames;  // in the finished file; -1: not finished
    };
    for (const Case& c : {
             Case{"whole", whole, 90},
             Case{"torn in the last fragment's media", whole.substr(0, lastMedia + 8 + 1000), 75},
             Case{"torn before the last fragment's media", whole.substr(0, lastMedia), 75},
             Case{"torn in the last fragment's header", whole.substr(0, last + 20), 75},
             Case{"torn in the last fragment's size", whole.substr(0, last + 2), 75},
             Case{"a size in the middle that runs past the end", sized(0x7fff0000), -1},
             Case{"a size in the middle that points at no box", sized(sizeAt(whole, fourth) + 37), -1},
         }) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = fs::path(dir.path()) / "webcam.mov";
        const fs::path partial = CaptureFile::partialOf(file);
        std::ofstream(partial, std::ios::binary) << c.bytes;
        const std::string error = CaptureFile::finish(file);
        if (c.frames < 0) {
            EXPECT_NE(error.find("webcam.mov is damaged before its end"), std::string::npos) << error;
            EXPECT_NE(error.find("kept as recorded"), std::string::npos) << error;
            EXPECT_FALSE(fs::exists(file));
            EXPECT_EQ(bytesOf(partial), c.bytes) << "the recording is kept byte for byte";
            EXPECT_EQ(hiddenCopies(dir.path()), std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(error, "");
        EXPECT_FALSE(fs::exists(partial));
        EXPECT_EQ(framesOf(file), c.frames) << "everything before the torn fragment, and nothing of it";
    }
}

TEST(CaptureFile, AStreamMetOnlyWhileReadingIsLeftOut) {
    // 32 seconds of sound, and pictures from the thirtieth second on: past
    // the 5 MB a reader looks at before it says which streams there are.
    std::string flv = "FLV";
    flv += char(1);
    flv += char(0x05);  // sound and pictures
    putBE(flv, 9, 4);
    putBE(flv, 0, 4);
    const std::string tenth = char(0x3f) + std::string(17640, char(0));  // 16-bit stereo PCM at 44.1 kHz, silence
    const std::string picture = char(0x12) + std::string(64, char(0));
    for (uint32_t ms = 0; ms < 32000; ms += 100) {
        flvTag(flv, 8, ms, tenth);
        if (ms >= 30000) flvTag(flv, 9, ms, picture);
    }
    TempDir dir;
    const fs::path file = fs::path(dir.path()) / "webcam.mov";
    std::ofstream(CaptureFile::partialOf(file), std::ios::binary) << flv;
    auto before = MovieReader::open(CaptureFile::partialOf(file).string());
    ASSERT_FALSE(before.ok());
    ASSERT_EQ(before.error().kind, MediaError::Kind::noVideo) << "the pictures are not announced up front";

    ASSERT_EQ(CaptureFile::finish(file), "");
    auto sound = AudioDecoder::open(file.string());
    ASSERT_TRUE(sound.ok());
    EXPECT_NEAR((*sound)->info().duration, 32.0, 0.15);
    auto pictures = MovieReader::open(file.string());
    ASSERT_FALSE(pictures.ok());
    EXPECT_EQ(pictures.error().kind, MediaError::Kind::noVideo);
}

TEST(CaptureFile, AMicrophoneFileCutOffMidTakeFinishesLikeAStoppedOne) {
    TempDir dir, crashed;
    const fs::path file = fs::path(dir.path()) / "mic.m4a";
    auto writer = MicFileWriter::create(file);
    ASSERT_TRUE(writer);
    // Silence, a burst at half a second, silence: 2.6 seconds in chunks of 10 ms.
    std::vector<float> chunk(kRate / 100);
    for (int n = 0; n < 260; ++n) {
        for (size_t i = 0; i < chunk.size(); ++i) {
            const double t = double(n) / 100 + double(i) / kRate;
            chunk[i] = t >= kBurstAt && t < kBurstAt + 0.1 ? float(0.8 * std::sin(2 * M_PI * 1000 * t)) : 0.0f;
        }
        ASSERT_TRUE(writer->write(chunk.data(), chunk.size()));
        // What is on the disk at 1.6 s, as a crash would leave it.
        if (n == 160)
            fs::copy_file(CaptureFile::partialOf(file), CaptureFile::partialOf(fs::path(crashed.path()) / "mic.m4a"));
    }
    ASSERT_TRUE(writer->finish());
    EXPECT_FALSE(fs::exists(CaptureFile::partialOf(file)));
    const Heard stopped = hear(file);
    EXPECT_NEAR(stopped.duration, 2.6, 0.03);
    EXPECT_NEAR(stopped.onset, kBurstAt, 0.002) << "the encoder's lead-in is not played";

    const fs::path recovered = fs::path(crashed.path()) / "mic.m4a";
    ASSERT_EQ(CaptureFile::finish(recovered), "");
    EXPECT_FALSE(fs::exists(CaptureFile::partialOf(recovered)));
    const Heard cut = hear(recovered);
    EXPECT_GE(cut.duration, 1.0) << "no more than the last half second is lost";
    EXPECT_LE(cut.duration, 1.61);
    EXPECT_NEAR(cut.onset, kBurstAt, 0.002) << "the same times as the stopped file";
}

TEST(CaptureFile, ARecordingThatReachedTheDiskInNoFragmentIsLeftAsItWas) {
    TempDir dir;
    const fs::path file = fs::path(dir.path()) / "webcam.mov";
    // Nothing recorded, or a header alone: nothing to finish.
    EXPECT_NE(CaptureFile::finish(file), "");
    EXPECT_FALSE(fs::exists(file));
    auto writer = MicFileWriter::create(fs::path(dir.path()) / "mic.m4a");
    ASSERT_TRUE(writer);
    std::vector<float> tenth(kRate / 10, 0.1f);
    ASSERT_TRUE(writer->write(tenth.data(), tenth.size()));
    const fs::path early = fs::path(dir.path()) / "early.m4a";
    fs::copy_file(CaptureFile::partialOf(fs::path(dir.path()) / "mic.m4a"), CaptureFile::partialOf(early));
    EXPECT_NE(CaptureFile::finish(early), "");
    EXPECT_FALSE(fs::exists(early));
    EXPECT_TRUE(fs::exists(CaptureFile::partialOf(early))) << "what was recorded stays";
}

}  // namespace

TEST(CaptureFile, AFinishStoppedMidwayLeavesTheRecordingAsItWasForTheNextTry) {
    TempDir dir;
    const fs::path file = fs::path(dir.path()) / "mic.m4a";
    const fs::path partial = CaptureFile::partialOf(file);
    {
        auto writer = recordTone(file, 3.0);
        ASSERT_TRUE(writer);
        // Copied as a crash leaves it: the writer goes on to finish its own.
        fs::copy_file(partial, fs::path(dir.path()) / "crashed");
        ASSERT_TRUE(writer->finish());
    }
    fs::remove(file);
    fs::rename(fs::path(dir.path()) / "crashed", partial);
    const std::string before = bytesOf(partial);

    // Told to stop after a few packets: nothing is put in place, the copy
    // goes, and the recording is byte for byte what it was.
    int asked = 0;
    const std::string why = CaptureFile::finish(file, {}, [&] { return ++asked > 5; });
    EXPECT_NE(why.find("stopped"), std::string::npos) << why;
    EXPECT_EQ(asked, 6) << "the stop is looked at before every packet";
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(hiddenCopies(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(bytesOf(partial), before);

    // The next try, not stopped, finishes it.
    ASSERT_EQ(CaptureFile::finish(file, {}, [] { return false; }), "");
    EXPECT_GT(hear(file).duration, 1.0);
    EXPECT_FALSE(fs::exists(partial));
}
