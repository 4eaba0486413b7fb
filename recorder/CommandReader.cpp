#include "recorder/CommandReader.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace vantrel {

Command parseCommand(std::string_view line) {
    if (line.starts_with("zoom")) return Command::zoom;
    if (line.starts_with("stop")) return Command::stop;
    if (line.starts_with("pause")) return Command::pause;
    if (line.starts_with("resume")) return Command::resume;
    return Command::none;
}

void readCommands(int fd, const std::function<void(Command)>& onCommand) {
    std::string line;  // the start of the current line, at most kCommandLineCap bytes
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buf[i];
            if (c != '\n') {
                if (line.size() < kCommandLineCap) line += c;
                continue;
            }
            const Command cmd = parseCommand(line);
            line.clear();
            if (cmd == Command::none) continue;
            onCommand(cmd);
            if (cmd == Command::stop) return;
        }
    }
    // A last line without a line feed still counts before the input ends.
    const Command last = parseCommand(line);
    if (last != Command::none && last != Command::stop) onCommand(last);
    onCommand(Command::stop);
}

}  // namespace vantrel
