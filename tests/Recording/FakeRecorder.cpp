// A stand-in for vantrel-recorder that plays a script, so the application's
// side of a take can be tested without a screen. The script is the file named
// by $VANTREL_FAKE_SCRIPT, one step per line:
//   out TEXT        write TEXT and a line feed to standard output
//   raw TEXT        write TEXT without a line feed
//   wait WORD       read commands until one begins with WORD (or input ends)
//   sleep MS        wait
//   copy PATH       copy a file to the output path (argument 1)
//   touch           create an empty file at the output path
//   serve DURATION  answer commands like the real program: "pause" → p,
//                   "resume" → r, "zoom" → z, "stop" or end of input →
//                   stopping, stopped with DURATION, exit 0
//   closein         close standard input (a write to it then fails)
//   interrupted D   wait for SIGINT, then stopping, stopped with duration D, exit 0
//   exit CODE       end with that status
//   signal N        end by that signal
//   ignore N        go on when that signal arrives
// Its arguments, the two variables the application sets and every command it
// reads are appended to the file named by $VANTREL_FAKE_LOG; its process id is
// written to the file named by $VANTREL_FAKE_PID, when set.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

std::ofstream logFile;

void logLine(const std::string& line) {
    if (logFile) logFile << line << std::endl;
}

void out(const std::string& text, bool newline = true) {
    std::cout << text;
    if (newline) std::cout << '\n';
    std::cout.flush();
}

// The next command from standard input; false at its end.
bool readCommand(std::string& line) {
    if (!std::getline(std::cin, line)) return false;
    logLine("cmd " + line);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    if (const char* log = std::getenv("VANTREL_FAKE_LOG")) logFile.open(log, std::ios::app);
    if (const char* pidFile = std::getenv("VANTREL_FAKE_PID")) std::ofstream(pidFile) << ::getpid() << std::endl;
    for (int i = 1; i < argc; ++i) logLine(std::string("arg ") + argv[i]);
    for (const char* name : {"VANTREL_NO_MENUBAR", "VANTREL_EXCLUDE_PID"}) {
        const char* v = std::getenv(name);
        logLine(std::string("env ") + name + "=" + (v ? v : "(unset)"));
    }
    const std::string outPath = argc > 1 ? argv[1] : "";
    const char* scriptPath = std::getenv("VANTREL_FAKE_SCRIPT");
    std::ifstream script(scriptPath ? scriptPath : "");
    std::string step;
    double time = 0;
    while (std::getline(script, step)) {
        const size_t space = step.find(' ');
        const std::string op = step.substr(0, space);
        const std::string arg = space == std::string::npos ? "" : step.substr(space + 1);
        if (op == "out") {
            out(arg);
        } else if (op == "raw") {
            out(arg, false);
        } else if (op == "wait") {
            std::string line;
            while (readCommand(line) && line.rfind(arg, 0) != 0) {}
        } else if (op == "sleep") {
            usleep(useconds_t(std::atoi(arg.c_str())) * 1000);
        } else if (op == "copy") {
            std::filesystem::copy_file(arg, outPath, std::filesystem::copy_options::overwrite_existing);
        } else if (op == "touch") {
            std::ofstream(outPath).put('\0');
        } else if (op == "serve") {
            std::string line;
            for (;;) {
                const bool more = readCommand(line);
                time += 0.1;
                char t[64];
                std::snprintf(t, sizeof t, "%.3f", time);
                if (!more || line.rfind("stop", 0) == 0) {
                    out("{\"t\":\"stopping\"}");
                    out("{\"t\":\"stopped\",\"duration\":" + arg +
                        ",\"width\":1280,\"height\":720,\"moves\":0,\"clicks\":0,\"keys\":0}");
                    return 0;
                }
                if (line.rfind("pause", 0) == 0) out(std::string("{\"t\":\"p\",\"time\":") + t + "}");
                if (line.rfind("resume", 0) == 0) out(std::string("{\"t\":\"r\",\"time\":") + t + "}");
                if (line.rfind("zoom", 0) == 0) out(std::string("{\"t\":\"z\",\"time\":") + t + "}");
            }
        } else if (op == "closein") {
            close(0);
        } else if (op == "interrupted") {
            sigset_t wanted;
            sigemptyset(&wanted);
            sigaddset(&wanted, SIGINT);
            sigprocmask(SIG_BLOCK, &wanted, nullptr);
            int got = 0;
            sigwait(&wanted, &got);
            logLine("signal " + std::to_string(got));
            out("{\"t\":\"stopping\"}");
            out("{\"t\":\"stopped\",\"duration\":" + arg +
                ",\"width\":1280,\"height\":720,\"moves\":0,\"clicks\":0,\"keys\":0}");
            return 0;
        } else if (op == "exit") {
            return std::atoi(arg.c_str());
        } else if (op == "ignore") {
            std::signal(std::atoi(arg.c_str()), SIG_IGN);
        } else if (op == "signal") {
            std::signal(std::atoi(arg.c_str()), SIG_DFL);
            ::raise(std::atoi(arg.c_str()));
        }
    }
    return 0;
}
