#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantrel::test {

class XvfbServer;

/// A private X server (Xvfb, 1280x720) and a private PulseAudio whose default
/// sink is a null sink ("system audio") and whose default source is the remapped
/// monitor of a second null sink ("the microphone"), both started for one test
/// process and stopped after it. The environment of this process (DISPLAY,
/// XDG_RUNTIME_DIR, HOME) points at them, so children inherit them.
class CaptureEnvironment {
public:
    static CaptureEnvironment& get();  // started on first use
    void stop();

    const std::string& dir() const { return dir_; }  // a private scratch folder
    const std::string& display() const { return display_; }

private:
    CaptureEnvironment();
    ~CaptureEnvironment();
    std::string dir_;
    std::string display_;
    std::unique_ptr<XvfbServer> xvfb_;
    bool pulse_{};
};

/// Runs a program with piped standard streams and collects the standard-output
/// lines as they come, each with the host-clock time it was read at.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
                 bool unsetDisplay = false);
    ~ChildProcess();

    void send(const std::string& text);
    void closeInput();
    void signal(int sig);
    /// Waits for the exit; returns the status (128 + signal when killed), -1 on time-out.
    int wait(double seconds = 30);

    /// Waits until the `nth` line (1: the first) with "t" equal to `type` has
    /// arrived; returns it.
    std::optional<nlohmann::json> waitFor(const std::string& type, double seconds = 15, size_t nth = 1);
    std::vector<nlohmann::json> lines();
    /// The lines so far whose "t" is `type`, in order.
    std::vector<nlohmann::json> linesOfType(const std::string& type);
    std::vector<std::string> rawLines();
    std::string errorText();

    pid_t pid() const { return pid_; }

private:
    static void readUntilEnd(int fd, int stopFd, const std::function<void(const char*, size_t)>& take);
    void endReaders();

    pid_t pid_{-1};
    int in_{-1};
    int stop_[2]{-1, -1};  // closing stop_[1] ends the readers
    std::thread outReader_;
    std::thread errReader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::string err_;
    std::optional<int> status_;
};

/// Output of a command (standard output only) and its exit status.
struct CommandResult {
    int status{};
    std::string out;
};
CommandResult runCommand(const std::string& shellCommand);

/// What ffprobe says of a movie: codec names of its streams and its duration.
struct ProbeInfo {
    bool ok{};
    std::vector<std::string> codecs;  // in stream order
    double duration{};
    int width{};
    int height{};
};
ProbeInfo probeMovie(const std::string& path);

std::string recorderPath();

/// Seconds on the host's monotonic clock, the clock the recorder's lines use.
double hostNow();
void sleepFor(double seconds);

}  // namespace vantrel::test
