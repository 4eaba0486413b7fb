#include "CaptureEnvironment.h"
#include "XvfbFixture.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vantrel::test {

double hostNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void sleepFor(double seconds) { usleep(useconds_t(seconds * 1e6)); }

namespace {

// Puts `fd` at `target` in a child about to exec, open across the exec.
void moveTo(int fd, int target) {
    if (fd < 0) return;
    if (fd == target) fcntl(fd, F_SETFD, 0);
    else dup2(fd, target);
}

pid_t spawn(const std::vector<std::string>& argv, int in, int out, int err,
            const std::map<std::string, std::string>& env = {}, bool unsetDisplay = false) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Children end with the test process, also when it crashes or times out.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        moveTo(in, 0);
        moveTo(out, 1);
        moveTo(err, 2);
        close_range(3, ~0U, 0);
        if (unsetDisplay) unsetenv("DISPLAY");
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

int devNull() { return open("/dev/null", O_RDWR | O_CLOEXEC); }

}  // namespace

std::string recorderPath() { return std::string(VANTREL_BIN_DIR) + "/vantrel-recorder"; }

CaptureEnvironment& CaptureEnvironment::get() {
    static CaptureEnvironment* env = [] {
        auto* e = new CaptureEnvironment();
        std::atexit([] { CaptureEnvironment::get().stop(); });
        return e;
    }();
    return *env;
}

CaptureEnvironment::~CaptureEnvironment() = default;

CaptureEnvironment::CaptureEnvironment() {
    char tmpl[] = "/tmp/vantrel-capture-test.XXXXXX";
    dir_ = mkdtemp(tmpl);
    const std::string runtime = dir_ + "/runtime";
    const std::string home = dir_ + "/home";
    fs::create_directories(runtime);
    fs::create_directories(home);
    chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    unsetenv("PULSE_SERVER");

    // Xvfb picks a free display number itself, so test processes running
    // side by side never share (or fight over) a server.
    xvfb_ = std::make_unique<XvfbServer>();
    display_ = xvfb_->display();
    setenv("DISPLAY", display_.c_str(), 1);

    std::ofstream(dir_ + "/test.pa") << "load-module module-native-protocol-unix auth-anonymous=1\n"
                                        "load-module module-null-sink sink_name=system norewinds=1\n"
                                        "load-module module-null-sink sink_name=micfeed norewinds=1\n"
                                        "load-module module-remap-source source_name=mic master=micfeed.monitor\n"
                                        "set-default-sink system\n"
                                        "set-default-source mic\n";
    const int null = devNull();
    // The daemon outlives this process if it crashes; it then ends by itself
    // ten seconds after its last client.
    // A sound server on a session bus claims the bus's one sound-server name,
    // so a second one (another test process, the test run's own) would refuse
    // to start: keep ours off the bus.
    const pid_t pa = spawn({"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "pulseaudio", "-D", "-n", "-F", dir_ + "/test.pa",
                            "--exit-idle-time=10", "--system=false"},
                           null, null, null);
    close(null);
    waitpid(pa, nullptr, 0);
    for (int k = 0; k < 100 && !pulse_; ++k) {
        pulse_ = runCommand("pactl info >/dev/null 2>&1").status == 0;
        if (!pulse_) usleep(50'000);
    }
}

void CaptureEnvironment::stop() {
    if (pulse_) {
        // The daemon goes on tidying its runtime folder after it answered; the
        // folder is removed only once it is gone.
        pid_t daemon = 0;
        std::ifstream(dir_ + "/runtime/pulse/pid") >> daemon;
        runCommand("pactl exit >/dev/null 2>&1");
        for (int k = 0; daemon > 0 && k < 100 && kill(daemon, 0) == 0; ++k) usleep(20'000);
        pulse_ = false;
    }
    xvfb_.reset();
    if (!dir_.empty()) {
        // The sound server's last steps may still recreate its runtime folder
        // a moment after it went away.
        for (int k = 0; k < 10 && fs::exists(dir_); ++k) {
            std::error_code ec;
            fs::remove_all(dir_, ec);
            usleep(50'000);
        }
    }
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                           bool unsetDisplay) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC) || pipe2(stop_, O_CLOEXEC)) return;
    pid_ = spawn(argv, in[0], out[1], err[1], env, unsetDisplay);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    const int outFd = out[0];
    const int errFd = err[0];
    const int stopFd = stop_[0];
    outReader_ = std::thread([this, outFd, stopFd] {
        std::string buf;
        readUntilEnd(outFd, stopFd, [&](const char* chunk, size_t n) {
            buf.append(chunk, n);
            size_t nl;
            while ((nl = buf.find('\n')) != std::string::npos) {
                std::lock_guard lock(mutex_);
                lines_.push_back(buf.substr(0, nl));
                buf.erase(0, nl + 1);
                changed_.notify_all();
            }
        });
        close(outFd);
        std::lock_guard lock(mutex_);
        if (!buf.empty()) lines_.push_back(buf);  // a line without its line feed
        changed_.notify_all();
    });
    errReader_ = std::thread([this, errFd, stopFd] {
        readUntilEnd(errFd, stopFd, [&](const char* chunk, size_t n) {
            std::lock_guard lock(mutex_);
            err_.append(chunk, n);
        });
        close(errFd);
    });
}

// Reads `fd` until its end, or, once `stopFd` reports its other end closed,
// until what is in the pipe now has been read.
void ChildProcess::readUntilEnd(int fd, int stopFd, const std::function<void(const char*, size_t)>& take) {
    char chunk[4096];
    bool stopping = false;
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int ready = poll(p, stopping ? 1 : 2, stopping ? 0 : -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;  // stopping and nothing left
        if (!stopping && p[1].revents) stopping = true;
        if (!p[0].revents) continue;
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        take(chunk, size_t(n));
    }
}

// Once the child is reaped, everything it wrote is in its pipes. The readers
// take that and end, also when a process the child started holds the pipes'
// other ends and would keep them from ever seeing the end.
void ChildProcess::endReaders() {
    if (stop_[1] >= 0) close(stop_[1]);
    stop_[1] = -1;
    if (outReader_.joinable()) outReader_.join();
    if (errReader_.joinable()) errReader_.join();
    if (stop_[0] >= 0) close(stop_[0]);
    stop_[0] = -1;
}

ChildProcess::~ChildProcess() {
    if (in_ >= 0) close(in_);
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
    }
    endReaders();
}

void ChildProcess::send(const std::string& text) {
    if (in_ >= 0) {
        const ssize_t n = write(in_, text.data(), text.size());
        (void)n;
    }
}

void ChildProcess::closeInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

void ChildProcess::signal(int sig) { kill(pid_, sig); }

int ChildProcess::wait(double seconds) {
    if (status_) return *status_;
    const double deadline = hostNow() + seconds;
    for (;;) {
        int st = 0;
        const pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            endReaders();
            return *status_;
        }
        if (hostNow() > deadline) return -1;
        usleep(10'000);
    }
}

std::optional<nlohmann::json> ChildProcess::waitFor(const std::string& type, double seconds, size_t nth) {
    std::unique_lock lock(mutex_);
    size_t seen = 0;
    size_t found = 0;
    const auto until =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        for (; seen < lines_.size(); ++seen) {
            auto j = nlohmann::json::parse(lines_[seen], nullptr, false);
            if (j.is_object() && j.value("t", "") == type && ++found == nth) return j;
        }
        if (changed_.wait_until(lock, until) == std::cv_status::timeout) return std::nullopt;
    }
}

std::vector<nlohmann::json> ChildProcess::lines() {
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    for (const auto& l : lines_) out.push_back(nlohmann::json::parse(l, nullptr, false));
    return out;
}

std::vector<nlohmann::json> ChildProcess::linesOfType(const std::string& type) {
    std::vector<nlohmann::json> out;
    for (auto& l : lines())
        if (l.is_object() && l.value("t", "") == type) out.push_back(std::move(l));
    return out;
}

std::vector<std::string> ChildProcess::rawLines() {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::string ChildProcess::errorText() {
    std::lock_guard lock(mutex_);
    return err_;
}

CommandResult runCommand(const std::string& shellCommand) {
    CommandResult r;
    FILE* p = popen(shellCommand.c_str(), "r");
    if (!p) {
        r.status = -1;
        return r;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

ProbeInfo probeMovie(const std::string& path) {
    ProbeInfo info;
    const auto r = runCommand("ffprobe -v error -print_format json -show_format -show_streams '" + path + "'");
    if (r.status != 0) return info;
    auto j = nlohmann::json::parse(r.out, nullptr, false);
    if (!j.is_object() || !j.contains("format")) return info;
    info.ok = true;
    for (const auto& s : j.value("streams", nlohmann::json::array())) {
        info.codecs.push_back(s.value("codec_name", ""));
        if (s.value("codec_type", "") == "video") {
            info.width = s.value("width", 0);
            info.height = s.value("height", 0);
        }
    }
    info.duration = std::atof(j["format"].value("duration", "0").c_str());
    return info;
}

}  // namespace vantrel::test
