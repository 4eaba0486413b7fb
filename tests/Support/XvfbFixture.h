#pragma once
// A private X server for one test suite: Xvfb picks a free display number
// itself (-displayfd), so suites can run side by side.
#include <string>
#include <vector>

namespace vantrel::test {

class XvfbServer {
public:
    // `extraArgs` go to Xvfb as they are (e.g. {"-extension", "XFIXES"}).
    explicit XvfbServer(std::vector<std::string> extraArgs = {}, int width = 1280, int height = 720);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool ok() const { return pid_ > 0 && !display_.empty(); }
    const std::string& display() const { return display_; }  // ":N"

    // Runs a shell command with DISPLAY set to this server; its exit status.
    int run(const std::string& command) const;
    // The same, returning its standard output.
    std::string output(const std::string& command) const;

    // Starts a command with DISPLAY set and waits for its first output line
    // (a helper says "ready" once its windows are up). Closing its standard
    // input (the destructor) ends it.
    class Child {
    public:
        Child(const XvfbServer& server, const std::string& command);
        ~Child();
        Child(const Child&) = delete;
        Child& operator=(const Child&) = delete;
        const std::string& firstLine() const { return firstLine_; }
        // The next output line, or "" when none comes within `seconds`.
        std::string nextLine(double seconds = 5);
        int pid() const { return pid_; }

    private:
        int pid_ = -1, in_ = -1, out_ = -1;
        std::string firstLine_;
    };

private:
    int pid_ = -1;
    std::string display_;
};

}  // namespace vantrel::test
