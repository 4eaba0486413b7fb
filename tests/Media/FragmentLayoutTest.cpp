// How much of a fragmented movie holds whole fragments, over chains of boxes
// made byte by byte: sizes of 0, 64-bit sizes, sizes below their header and
// boxes past the end of the file, and which of them a cut takes off. Then a
// real movie torn in its last fragment, cut back until it decodes to its end.
#include "Platform/Media/FragmentLayout.h"
#include "Platform/Media/MovieReader.h"

#include "../Support/RunCommand.h"
#include "../Support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;
using LayoutKind = FragmentLayout::Kind;

namespace {

std::string bigEndian(uint64_t v, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xff);
    return out;
}

// A box of `type` holding `payload`, its size as the box gives it: the true
// one unless `size` says another (0 "to the end", a size below the header).
std::string box(const std::string& type, const std::string& payload, std::optional<uint32_t> size = {}) {
    return bigEndian(size.value_or(uint32_t(8 + payload.size())), 4) + type + payload;
}

// The same with its size in the 64 bits after the type (a size of 1).
std::string largeBox(const std::string& type, const std::string& payload, std::optional<uint64_t> size = {}) {
    return bigEndian(1, 4) + type + bigEndian(size.value_or(16 + payload.size()), 8) + payload;
}

const std::string kFtyp = box("ftyp", std::string("isom") + bigEndian(512, 4) + "isomiso6mp41");
const std::string kMoov = box("moov", box("mvhd", std::string(100, '\0')));

// A fragment's 'moof', opening with its 'mfhd', as a writer of fragments gives it.
std::string moof(int sequence) {
    return box("moof", box("mfhd", bigEndian(0, 4) + bigEndian(uint64_t(sequence), 4)) +
                           box("traf", box("tfhd", std::string(8, '\0'))));
}
std::string media(char fill, size_t size = 300) { return std::string(size, fill); }

FragmentLayout layoutOf(const std::string& bytes) {
    TempDir dir;
    const fs::path file = dir / "movie.mp4";
    std::ofstream(file, std::ios::binary) << bytes;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    const FragmentLayout layout =
        FragmentLayout::of(fd, int64_t(bytes.size()),
                           [](int f, void* buffer, size_t size, off_t at) { return ::pread(f, buffer, size, at); });
    ::close(fd);
    return layout;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* kindName(LayoutKind kind) {
    switch (kind) {
        case LayoutKind::unfragmented: return "unfragmented";
        case LayoutKind::whole: return "whole";
        case LayoutKind::torn: return "torn";
        case LayoutKind::damaged: return "damaged";
    }
    return "?";
}

}  // namespace

TEST(FragmentLayout, TellsWholeTornAndDamagedChainsApartAndCutsOnlyATornOne) {
    const std::string head = kFtyp + kMoov;
    const std::string f1 = moof(1) + box("mdat", media('a'));
    const int64_t first = int64_t(head.size()), second = int64_t(head.size() + f1.size());
    const std::string f2 = moof(2) + box("mdat", media('b'));
    const std::string whole = head + f1 + f2;

    struct Case {
        const char* what;
        std::string bytes;
        LayoutKind kind;
        int64_t end;  // -1: the whole file
        int64_t lastFragment;
    } cases[] = {
        {"whole", whole, LayoutKind::whole, -1, second},
        {"the last 'mdat' with a size of 0, to the end of the file", head + f1 + moof(2) + box("mdat", media('b'), 0),
         LayoutKind::whole, -1, second},
        {"the last 'moof' with a size of 0: no 'mdat' follows it", head + f1 + box("moof", moof(2).substr(8), 0),
         LayoutKind::torn, second, first},
        {"a size of 0 in the middle, whole fragments after it", head + moof(1) + box("mdat", media('a'), 0) + f2,
         LayoutKind::damaged, -1, 0},
        {"64-bit sizes", kFtyp + largeBox("moov", kMoov.substr(8)) + f1 + moof(2) + largeBox("mdat", media('b')),
         LayoutKind::whole, -1, int64_t(head.size() + 8 + f1.size())},
        {"a 64-bit size past the end", head + f1 + moof(2) + largeBox("mdat", media('b'), uint64_t(1) << 62),
         LayoutKind::torn, second, first},
        {"a 64-bit size below its header", head + f1 + moof(2) + largeBox("mdat", media('b'), 12), LayoutKind::torn,
         second, first},
        {"a size below its header in the last fragment", head + f1 + moof(2) + box("mdat", media('b'), 4),
         LayoutKind::torn, second, first},
        {"a size below its header, whole fragments after it", head + moof(1) + box("mdat", media('a'), 7) + f2,
         LayoutKind::damaged, -1, 0},
        {"the last 'mdat' past the end", whole.substr(0, whole.size() - 100), LayoutKind::torn, second, first},
        {"a 'moof' at the very end", head + f1 + moof(2), LayoutKind::torn, second, first},
        {"a 'moof' whose header the end cut off", head + f1 + moof(2).substr(0, 5), LayoutKind::torn, second, first},
        {"a 'moof' past the end", head + f1 + moof(2).substr(0, 20), LayoutKind::torn, second, first},
        {"an 'mdat' before the first 'moof'", head + box("mdat", media('x')) + f1, LayoutKind::whole, -1,
         int64_t(head.size() + 308)},
        {"an 'mdat' before a 'moof' at the very end", head + box("mdat", media('x')) + moof(1), LayoutKind::torn,
         int64_t(head.size() + 308), 0},
        {"an unfragmented movie", kFtyp + box("mdat", media('x')) + kMoov, LayoutKind::whole, -1, 0},
        {"an unfragmented movie cut short", kFtyp + kMoov + box("mdat", media('x')).substr(0, 200),
         LayoutKind::unfragmented, -1, 0},
        {"no 'ftyp' first", kMoov + f1, LayoutKind::unfragmented, -1, 0},
        {"fewer bytes than a header", kFtyp.substr(0, 6), LayoutKind::unfragmented, -1, 0},
        {"zeros where the last fragment was", head + f1 + std::string(f2.size(), '\0'), LayoutKind::torn, second,
         first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t fileSize = int64_t(c.bytes.size());
        const int64_t end = c.end < 0 ? fileSize : c.end;
        const FragmentLayout layout = layoutOf(c.bytes);
        EXPECT_STREQ(kindName(layout.kind), kindName(c.kind));
        EXPECT_EQ(layout.end, end);
        EXPECT_EQ(layout.lastFragment, c.lastFragment);
        EXPECT_EQ(layout.readError, 0);

        // A cut takes off the torn fragment alone, and leaves any other file
        // byte for byte.
        TempDir dir;
        const fs::path file = dir / "movie.mp4";
        std::ofstream(file, std::ios::binary) << c.bytes;
        EXPECT_EQ(FragmentLayout::cutTornEnd(file), "");
        EXPECT_EQ(bytesOf(file), c.bytes.substr(0, size_t(c.kind == LayoutKind::torn ? end : fileSize)));
        // What was cut is whole.
        if (c.kind == LayoutKind::torn) EXPECT_STREQ(kindName(layoutOf(bytesOf(file)).kind), "whole");
    }
}

// A read the system refuses, or a stop asked in the middle of the walk,
// leaves a torn movie as it was, and says why.
namespace {
std::atomic<int> readsLeft{0};
ssize_t failingRead(int fd, void* buffer, size_t size, off_t at) {
    if (readsLeft.fetch_sub(1) <= 0) {
        errno = EIO;
        return -1;
    }
    return ::pread(fd, buffer, size, at);
}
struct ReadFunctionScope {
    explicit ReadFunctionScope(FragmentLayout::ReadFunction read) : before(FragmentLayout::setReadFunction(read)) {}
    ~ReadFunctionScope() { FragmentLayout::setReadFunction(before); }
    FragmentLayout::ReadFunction before;
};
}  // namespace

TEST(FragmentLayout, ARefusedReadOrAStopLeavesATornMovieAsItWas) {
    const std::string torn = kFtyp + kMoov + moof(1) + box("mdat", media('a')) + moof(2) + box("mdat", media('b'), 900);
    TempDir dir;
    const fs::path file = dir / "movie.mp4";
    {
        ReadFunctionScope scope(failingRead);
        for (int reads : {0, 2, 4}) {
            SCOPED_TRACE(reads);
            readsLeft = reads;
            std::ofstream(file, std::ios::binary) << torn;
            EXPECT_EQ(FragmentLayout::cutTornEnd(file), std::strerror(EIO));
            EXPECT_EQ(bytesOf(file), torn);
        }
    }
    int asked = 0;
    const std::string why = FragmentLayout::cutTornEnd(file, [&] { return ++asked > 3; });
    EXPECT_EQ(why, std::strerror(ECANCELED));
    EXPECT_EQ(bytesOf(file), torn);
    EXPECT_EQ(FragmentLayout::cutTornEnd(file, [] { return false; }), "");
    EXPECT_STREQ(kindName(layoutOf(bytesOf(file)).kind), "whole");
}

// A movie as the screen's writer leaves it, torn in its last fragment: the
// cut keeps every whole fragment and the rest decodes to its end; a movie
// that is not in fragments, cut short, is not touched.
TEST(FragmentLayout, ATornMovieIsCutBackToWholeFragmentsThatDecodeToTheEnd) {
    TempDir dir;
    const std::string made = dir.file("made.mp4");
    run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=30 -t 3 -c:v libx264 -preset ultrafast "
        "-g 15 -sc_threshold 0 -pix_fmt yuv420p -movflags +frag_keyframe+empty_moov+default_base_moof '" +
        made + "'");
    const std::string whole = bytesOf(made);
    const FragmentLayout layout = layoutOf(whole);
    ASSERT_STREQ(kindName(layout.kind), "whole");
    ASSERT_GT(layout.lastFragment, 0);

    const fs::path torn = dir / "torn.mp4";
    std::ofstream(torn, std::ios::binary) << whole.substr(0, size_t(layout.lastFragment) + 200);
    EXPECT_EQ(FragmentLayout::cutTornEnd(torn), "");
    EXPECT_EQ(fs::file_size(torn), uintmax_t(layout.lastFragment));
    auto reader = MovieReader::open(torn.string());
    ASSERT_TRUE(reader.ok());
    int frames = 0;
    while ((*reader)->nextFrame()) ++frames;
    EXPECT_FALSE((*reader)->error());
    EXPECT_EQ(frames, 75) << "every fragment but the torn one, of fifteen frames each";

    const std::string plain = dir.file("plain.mp4");
    run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=30 -t 1 -c:v libx264 -preset ultrafast "
        "-pix_fmt yuv420p -movflags +faststart '" +
        plain + "'");
    const std::string cutShort = bytesOf(plain).substr(0, fs::file_size(plain) - 500);
    std::ofstream(plain, std::ios::binary | std::ios::trunc) << cutShort;
    EXPECT_STREQ(kindName(layoutOf(cutShort).kind), "unfragmented");
    EXPECT_EQ(FragmentLayout::cutTornEnd(plain), "");
    EXPECT_EQ(bytesOf(plain), cutShort);
}
