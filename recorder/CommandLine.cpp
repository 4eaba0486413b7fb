/*
 * Turns the argument list into a mode and, for recording or joining, its options. The first
 * argument selects a special mode; otherwise the arguments are read by position through two
 * lenient number readers. What cannot be used comes back with the mode untouched, so the caller
 * has to check the mode before the options.
 */
#include "recorder/CommandLine.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vantrel {

const char* const kUsageText = "usage: vantrel-recorder outPath displayID fps showsCursor mic dispX dispY dispW dispH";

namespace {
size_t skipSpace(const std::string& s) {
    size_t i = 0;
    while (i < s.size() &&
           (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f'))
        ++i;
    return i;
}
}  // namespace

// Reads as many digits as there are and ignores the rest: "60abc" gives 60, "-12x" gives -12, and
// "abc" or an empty text gives 0.
int64_t leadingInteger(const std::string& text) {
    size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tested before multiplying, since signed overflow is undefined. Too large a number sticks
        // at the limit of its sign.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

double leadingNumber(const std::string& text) {
    // from_chars() takes neither leading spaces nor a plus sign, so both are consumed by hand. It
    // ignores the locale, so the decimal point is always a dot.
    size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // Infinity makes parseCommandLine() refuse the number. Text that is no number gives 0, which
    // it refuses for a width or height only.
    if (ec == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
    else if (ec != std::errc() || end == first) value = 0;
    return negative ? -value : value;
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    if (args.empty()) return cl;
    const std::string& first = args[0];
    if (first == "--cursor-self-test") {
        cl.mode = CommandLine::Mode::cursorSelfTest;
        return cl;
    }
    if (first == "--cursor-probe") {
        cl.mode = CommandLine::Mode::cursorProbe;
        return cl;
    }
    if (first == "--probe") {
        cl.mode = CommandLine::Mode::probe;
        return cl;
    }
    if (first == "--join") {
        // Needs exactly one path, not empty.
        if (args.size() == 2 && !args[1].empty()) {
            cl.mode = CommandLine::Mode::join;
            cl.options.outPath = args[1];
        }
        return cl;
    }
    if (args.size() < 9) return cl;

    RecordOptions o;
    o.outPath = args[0];
    // Keeps the low 32 bits, so "-1" becomes 4294967295.
    o.displayID = uint32_t(uint64_t(leadingInteger(args[1])));
    const int64_t fps = leadingInteger(args[2]);
    o.showsCursor = leadingInteger(args[3]) != 0;
    o.mic = leadingInteger(args[4]) != 0;
    o.dispX = leadingNumber(args[5]);
    o.dispY = leadingNumber(args[6]);
    o.dispW = leadingNumber(args[7]);
    o.dispH = leadingNumber(args[8]);
    // The tenth argument may be left out; system audio is then on.
    o.sysAudio = args.size() < 10 || leadingInteger(args[9]) != 0;

    // The finite checks are needed because from_chars() also accepts "inf" and "nan". The frame
    // rate is bounded while still 64 bits wide, so narrowing it to int loses nothing.
    const bool sane = fps > 0 && fps <= 1000 && std::isfinite(o.dispX) && std::isfinite(o.dispY) &&
                      std::isfinite(o.dispW) && std::isfinite(o.dispH) && o.dispW > 0 && o.dispH > 0;
    if (!sane) return cl;
    o.fps = int(fps);
    // Set only after the checks, so refused arguments leave no half-filled options behind.
    cl.mode = CommandLine::Mode::record;
    cl.options = std::move(o);
    return cl;
}

}  // namespace vantrel
