#include "XvfbFixture.h"
#include "EndProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace vantrel::test {

namespace {

// Puts `fd` at `target` in a child about to exec, open across the exec.
void moveTo(int fd, int target) {
    if (fd == target) fcntl(fd, F_SETFD, 0);
    else dup2(fd, target);
}

}  // namespace

XvfbServer::XvfbServer(std::vector<std::string> extraArgs, int width, int height) {
    // Every pipe of the test is closed on exec, so no process another thread
    // starts meanwhile holds an end of it (and keeps its reader from the end).
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The server ends with the test, also when the test is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        // It keeps its standard streams, on /dev/null (its chatter is no test
        // output, and a server that outlives the test must hold no end of the
        // test runner's output pipe), and the pipe it names its display on.
        const int displayFd = fcntl(fds[1], F_DUPFD, 10);
        const int null = open("/dev/null", O_RDWR);
        if (displayFd < 0 || null < 0) _exit(127);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        dup2(displayFd, 3);
        close_range(4, ~0U, 0);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    // Xvfb can miss a single SIGTERM (it then sleeps for minutes): it is asked
    // again until it ends, and killed if it does not.
    if (pid_ > 0) endProcess(pid_);
}

int XvfbServer::run(const std::string& command) const {
    const std::string full = "DISPLAY=" + display_ + " " + command;
    const int st = std::system(full.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string XvfbServer::output(const std::string& command) const {
    const std::string full = "DISPLAY=" + display_ + " " + command;
    std::string out;
    if (FILE* f = popen(full.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        pclose(f);
    }
    return out;
}

XvfbServer::Child::Child(const XvfbServer& server, const std::string& command) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    const std::string display = server.display();
    pid_ = fork();
    if (pid_ == 0) {
        // Its own process group, so that the teardown ends whatever the shell
        // started along with it.
        setpgid(0, 0);
        moveTo(in[0], 0);
        moveTo(out[1], 1);
        close_range(3, ~0U, 0);
        setenv("DISPLAY", display.c_str(), 1);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid_ > 0) setpgid(pid_, pid_);  // also set here: the teardown may come before the child runs
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    if (pid_ < 0) return;
    firstLine_ = nextLine(10);
}

std::string XvfbServer::Child::nextLine(double seconds) {
    std::string line;
    pollfd p{out_, POLLIN, 0};
    char c;
    while (poll(&p, 1, int(seconds * 1000)) > 0 && read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

XvfbServer::Child::~Child() {
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    // The command ends when its input closes; one that does not is ended, with
    // all it started.
    if (pid_ > 0 && waitForExit(pid_, 10) == -1) endProcess(pid_, 5, true);
}

}  // namespace vantrel::test
