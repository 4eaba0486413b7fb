// vantrel-recorder: records one display to an MP4 movie for the application,
// steered through text commands on standard input and reporting through JSON
// lines on standard output (see ProtocolWriter.h).
#include "recorder/CommandLine.h"
#include "recorder/InputSide.h"
#include "recorder/PartJoiner.h"
#include "recorder/Probe.h"
#include "recorder/Recorder.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace vantrel;
    // A reader that went away must not end a take that is still being finished.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> args(argv + 1, argv + argc);
    const CommandLine cl = parseCommandLine(args);
    switch (cl.mode) {
        case CommandLine::Mode::cursorSelfTest: return runCursorSelfTest();
        case CommandLine::Mode::cursorProbe: return runCursorProbe();
        case CommandLine::Mode::probe: return runProbe();
        case CommandLine::Mode::join: return joinLeftParts(cl.options.outPath);
        case CommandLine::Mode::usage: std::fprintf(stderr, "%s\n", kUsageText); return ExitStatus::usage;
        case CommandLine::Mode::record: break;
    }
    // Worker threads may still run: end without running static destructors.
    std::_Exit(runRecorder(cl.options));
}
