// Replays stored inputs through one fuzz target in the ordinary build: each
// input runs in a child process of its own, which must end normally within a
// time and memory bound. A crash, a broken check, a hang or a runaway
// allocation fails the run and names the input.
//
//   fuzz-replay-TARGET [--seconds S] [--megabytes M] FILE_OR_FOLDER...
#include "FuzzInput.h"

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <iterator>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// The sanitizers reserve their own address space and cannot run under a cap.
#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_REPLAY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_REPLAY_SANITIZED 1
#endif
#endif

namespace {

struct Outcome {
    bool ok = false;
    std::string why;
    double seconds = 0;
    long megabytes = 0;
};

// Runs the target on one file in a child process.
Outcome replay(const fs::path& file, double maxSeconds, long maxMegabytes) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return {false, "cannot read the input"};

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) return {false, std::string("cannot start a child: ") + std::strerror(errno)};
    if (child == 0) {
#if !defined(VANTREL_REPLAY_SANITIZED)
        // A safety net far above the bound, so a runaway input cannot take the
        // machine's memory while the parent waits.
        const rlim_t cap = static_cast<rlim_t>(std::max<long>(maxMegabytes * 8, 4096)) << 20;
        const rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        std::exit(0);  // through the exit handlers, where a leak checker looks
    }

    Outcome out;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = ::wait4(child, &status, WNOHANG, &usage);
        out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (done == child) break;
        if (done < 0 && errno != EINTR) return {false, std::string("lost the child: ") + std::strerror(errno)};
        if (out.seconds > maxSeconds) {
            ::kill(child, SIGKILL);
            ::wait4(child, &status, 0, &usage);
            out.why = "did not return within " + std::to_string(maxSeconds) + " s";
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    out.megabytes = usage.ru_maxrss / 1024;
    if (WIFSIGNALED(status)) out.why = std::string("ended by signal ") + strsignal(WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0) out.why = "exited with status " + std::to_string(WEXITSTATUS(status));
    else if (out.megabytes > maxMegabytes) out.why = "used " + std::to_string(out.megabytes) + " MB";
    else out.ok = true;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    double maxSeconds = 20;
    long maxMegabytes = 400;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            maxSeconds = std::atof(argv[++i]);
        } else if (arg == "--megabytes" && i + 1 < argc) {
            maxMegabytes = std::atol(argv[++i]);
        } else if (fs::is_directory(arg)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else {
            files.emplace_back(arg);
        }
    }
    std::sort(files.begin(), files.end());
    vantrel::fuzz::scratchFolder();  // made once here, shared by the children

    size_t failed = 0;
    double slowest = 0;
    long largest = 0;
    for (const fs::path& file : files) {
        const Outcome o = replay(file, maxSeconds, maxMegabytes);
        slowest = std::max(slowest, o.seconds);
        largest = std::max(largest, o.megabytes);
        if (!o.ok) {
            ++failed;
            std::cout << "FAIL " << file.string() << ": " << o.why << std::endl;
        }
    }
    std::cout << "replayed " << files.size() << " inputs, " << failed << " failing; slowest " << slowest
              << " s, largest " << largest << " MB (bounds " << maxSeconds << " s, " << maxMegabytes << " MB)"
              << std::endl;
    return failed == 0 && !files.empty() ? 0 : 1;
}
