/*
 * Builds an identity from two kernel sources, a process's stat line and the boot id, and later
 * checks it by reading both again. Making and checking go through the same parser, so the start
 * times compare as exact integers. Nothing is cached: each call sees /proc as it is at that
 * moment.
 */
#include "Platform/Base/ProcessIdentity.h"

#include "Platform/Base/AtomicFile.h"

#include <charconv>
#include <string_view>
#include <unistd.h>

namespace vantrel {

namespace {

std::string bootId() {
    std::string text;
    if (!readWholeFile("/proc/sys/kernel/random/boot_id", text)) return {};
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The state letter and start time of /proc/PID/stat. The command name in
// parentheses may hold spaces and parentheses itself, so the fields are
// counted from the last ')'.
struct StatFields {
    char state{};
    uint64_t started{};
};

std::optional<StatFields> statOf(pid_t pid) {
    std::string text;
    if (pid <= 0 || !readWholeFile("/proc/" + std::to_string(pid) + "/stat", text)) return std::nullopt;
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::string_view rest = std::string_view(text).substr(close + 1);
    // Fields after the name: 3 state, 4 ppid, ... 22 starttime.
    StatFields f;
    // Starts at the name's own number and goes up before each test: after "(a b)", the text " S 1"
    // gives S as field 3 and 1 as field 4.
    int field = 2;
    while (!rest.empty()) {
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        const size_t end = rest.find(' ');
        const std::string_view value = rest.substr(0, end);
        ++field;
        if (field == 3 && !value.empty()) f.state = value.front();
        if (field == 22) {
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), f.started);
            if (ec != std::errc()) return std::nullopt;
            return f;
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end);
    }
    return std::nullopt;
}

}  // namespace

ProcessIdentity ProcessIdentity::self() {
    // When its own stat can't be read, the caller still gets an identity, with start time 0.
    return of(::getpid()).value_or(ProcessIdentity{int(::getpid()), 0, bootId()});
}

std::optional<ProcessIdentity> ProcessIdentity::of(pid_t pid) {
    const auto stat = statOf(pid);
    if (!stat) return std::nullopt;
    return ProcessIdentity{int(pid), stat->started, bootId()};
}

bool ProcessIdentity::isRunning() const {
    // An unreadable boot id comes back empty, so two failed reads would be equal; the empty test
    // keeps them from counting as the same boot.
    if (pid <= 0 || boot.empty() || boot != bootId()) return false;
    const auto stat = statOf(pid_t(pid));
    return stat && stat->started == started && stat->state != 'Z' && stat->state != 'X';
}

}  // namespace vantrel
