// The capture program's standard input: whatever arrives, the commands come
// in order and the take is told to stop exactly once, last.
#include "FuzzInput.h"
#include "recorder/CommandReader.h"

#include <sys/mman.h>

#include <vector>

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = ::memfd_create("commands", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        FUZZ_CHECK(n > 0);
        done += static_cast<size_t>(n);
    }
    FUZZ_CHECK(::lseek(fd, 0, SEEK_SET) == 0);

    std::vector<Command> commands;
    readCommands(fd, [&](Command c) { commands.push_back(c); });
    ::close(fd);

    FUZZ_CHECK(!commands.empty() && commands.back() == Command::stop);
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    FUZZ_CHECK(commands.size() <= lines + 1);
    for (size_t i = 0; i + 1 < commands.size(); ++i)
        FUZZ_CHECK(commands[i] != Command::stop && commands[i] != Command::none);
    return 0;
}
