// Measures how long a pointer move takes to come out of the capture program as
// an "m" line while it records a screen that changes every frame.
//
//   pointer_latency_bench RECORDER OUTPUT.mp4 [MOVES]
//
// DISPLAY must name the X server to record (1920x1080). The program keeps a
// full-screen window busy with coloured rectangles at 60 frames per second,
// starts RECORDER at 60 fps on the whole screen, moves the pointer through
// XTest every 20 ms, and times each move from just before it is sent to the
// moment its line is read. That is an upper bound of the time from the event
// to the line being written. It prints the spread and, last,
// pointer_line_latency_ms=<95th percentile>.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Lines {
    std::mutex m;
    std::condition_variable cv;
    std::deque<double> moves;  // arrival times of "m" lines
    bool started = false, ended = false;
    std::string last;
};

// Paints a changing picture over the whole screen so the encoder has work.
void animate(std::atomic<bool>& stop) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return;
    const int w = DisplayWidth(dpy, 0), h = DisplayHeight(dpy, 0);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    Window win = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, unsigned(w), unsigned(h), 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWOverrideRedirect, &a);
    XMapRaised(dpy, win);
    GC gc = XCreateGC(dpy, win, 0, nullptr);
    unsigned seed = 1;
    auto rnd = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
    while (!stop.load()) {
        for (int i = 0; i < 300; ++i) {
            XSetForeground(dpy, gc, rnd() & 0xffffff);
            XFillRectangle(dpy, win, gc, int(rnd() % unsigned(w)), int(rnd() % unsigned(h)), 40 + rnd() % 200,
                           40 + rnd() % 200);
        }
        XSync(dpy, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    XCloseDisplay(dpy);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pointer_latency_bench RECORDER OUTPUT.mp4 [MOVES]\n");
        return 2;
    }
    const int moveCount = argc > 3 ? std::max(10, std::atoi(argv[3])) : 300;
    std::signal(SIGPIPE, SIG_IGN);

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "pointer_latency_bench: no X display\n");
        return 1;
    }
    const int sw = DisplayWidth(dpy, 0), sh = DisplayHeight(dpy, 0);
    XTestFakeMotionEvent(dpy, -1, sw / 2, sh / 2, CurrentTime);
    XSync(dpy, False);

    std::atomic<bool> stopAnimation{false};
    std::thread painter(animate, std::ref(stopAnimation));

    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        setenv("VANTREL_NO_MENUBAR", "1", 1);
        const std::string w = std::to_string(sw), h = std::to_string(sh);
        execl(argv[1], argv[1], argv[2], "0", "60", "0", "0", "0", "0", w.c_str(), h.c_str(), "0",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);

    Lines lines;
    std::thread reader([&] {
        std::string buf;
        char chunk[4096];
        ssize_t n;
        while ((n = read(out[0], chunk, sizeof chunk)) > 0) {
            const double t = now();
            buf.append(chunk, size_t(n));
            size_t nl;
            while ((nl = buf.find('\n')) != std::string::npos) {
                const std::string line = buf.substr(0, nl);
                buf.erase(0, nl + 1);
                std::lock_guard g(lines.m);
                if (line.rfind("{\"t\":\"m\"", 0) == 0) lines.moves.push_back(t);
                else if (line.rfind("{\"t\":\"started\"", 0) == 0) lines.started = true;
                else if (line.rfind("{\"t\":\"error\"", 0) == 0) std::fprintf(stderr, "recorder: %s\n", line.c_str());
                lines.last = line;
                lines.cv.notify_all();
            }
        }
        std::lock_guard g(lines.m);
        lines.ended = true;
        lines.cv.notify_all();
    });

    auto finish = [&](int status) {
        [[maybe_unused]] auto w = write(in[1], "stop\n", 5);
        close(in[1]);
        int st = 0;
        waitpid(child, &st, 0);
        reader.join();
        stopAnimation = true;
        painter.join();
        return status;
    };

    {
        std::unique_lock l(lines.m);
        if (!lines.cv.wait_for(l, std::chrono::seconds(30), [&] { return lines.started || lines.ended; }) ||
            !lines.started) {
            l.unlock();
            std::fprintf(stderr, "pointer_latency_bench: the recorder did not start\n");
            return finish(1);
        }
    }
    // Let the encoder reach its steady pace first.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    {
        std::lock_guard g(lines.m);
        lines.moves.clear();
    }

    std::vector<double> latencies;
    int lost = 0, extra = 0;
    for (int i = 0; i < moveCount; ++i) {
        const double sent = now();
        XTestFakeRelativeMotionEvent(dpy, (i % 2) ? 3 : -3, 0, CurrentTime);
        XFlush(dpy);
        std::unique_lock l(lines.m);
        // Lines that came before this move belong to none of ours.
        auto fresh = [&] {
            while (!lines.moves.empty() && lines.moves.front() < sent) {
                lines.moves.pop_front();
                ++extra;
            }
            return !lines.moves.empty();
        };
        if (lines.cv.wait_for(l, std::chrono::milliseconds(200), fresh)) {
            latencies.push_back((lines.moves.front() - sent) * 1000.0);
            lines.moves.pop_front();
        } else {
            ++lost;
        }
        l.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const int status = finish(0);
    if (latencies.empty()) {
        std::fprintf(stderr, "pointer_latency_bench: no pointer line came back\n");
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) {
        return latencies[std::min(latencies.size() - 1, size_t(p * double(latencies.size())))];
    };
    std::printf("moves=%zu lost=%d extra_lines=%d\n", latencies.size(), lost, extra);
    std::printf("p50_ms=%.2f p95_ms=%.2f p99_ms=%.2f max_ms=%.2f\n", pct(0.5), pct(0.95), pct(0.99), latencies.back());
    std::printf("pointer_line_latency_ms=%.2f\n", pct(0.95));
    XCloseDisplay(dpy);
    return status;
}
