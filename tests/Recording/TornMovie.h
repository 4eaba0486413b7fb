#pragma once
// A screen movie as a capture program that ended in the middle of a fragment
// leaves it, and reads of the cut of such a movie that the test holds back
// and watches: which thread made them, and whether one is waiting.
#include "Platform/Media/FragmentLayout.h"
#include "Support/RunCommand.h"
#include "Support/TempDir.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace vantrel::test {

// Three seconds at 10 frames a second in fragments of one second, the last
// one torn in the middle of its media.
struct TornMovie {
    std::filesystem::path file;
    int64_t wholeBytes = 0;  // the bytes of the whole fragments before the torn one

    explicit TornMovie(const TempDir& dir) {
        const std::string made = dir.file("fragmented.mp4");
        run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 3 -c:v libx264 -preset ultrafast "
            "-g 10 -sc_threshold 0 -pix_fmt yuv420p -movflags +frag_keyframe+empty_moov+default_base_moof '" +
            made + "'");
        std::ifstream in(made, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const int fd = ::open(made.c_str(), O_RDONLY | O_CLOEXEC);
        const FragmentLayout layout =
            FragmentLayout::of(fd, int64_t(bytes.size()),
                               [](int f, void* buffer, size_t size, off_t at) { return ::pread(f, buffer, size, at); });
        ::close(fd);
        EXPECT_EQ(layout.kind, FragmentLayout::Kind::whole);
        wholeBytes = layout.lastFragment;
        file = dir / "torn.mp4";
        std::ofstream(file, std::ios::binary) << bytes.substr(0, size_t(wholeBytes) + 300);
    }
};

// While it lives, the reads of a cut go through heldRead: each counts the
// thread it runs on, and while `held` is set each waits until it is let go.
class HeldReads {
public:
    static inline std::atomic<bool> held{false};
    static inline std::atomic<bool> waiting{false};
    static inline std::atomic<int> onMainThread{0};
    static inline std::atomic<int> elsewhere{0};

    HeldReads() : before_(FragmentLayout::setReadFunction(&heldRead)) {
        mainThread() = std::this_thread::get_id();
        held = true;
        waiting = false;
        onMainThread = elsewhere = 0;
    }
    ~HeldReads() {
        held = false;
        FragmentLayout::setReadFunction(before_);
    }
    HeldReads(const HeldReads&) = delete;
    HeldReads& operator=(const HeldReads&) = delete;

private:
    static std::thread::id& mainThread() {
        static std::thread::id id;
        return id;
    }
    static ssize_t heldRead(int fd, void* buffer, size_t size, off_t at) {
        ++(std::this_thread::get_id() == mainThread() ? onMainThread : elsewhere);
        if (held) {
            waiting = true;
            // Bounded: a cut made on the main thread, which alone lets the
            // read go, fails the test rather than hang it.
            for (int i = 0; i < 2000 && held; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            waiting = false;
        }
        return ::pread(fd, buffer, size, at);
    }

    FragmentLayout::ReadFunction before_;
};

}  // namespace vantrel::test
