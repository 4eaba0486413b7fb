#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

/// The recording mode's positional arguments.
struct RecordOptions {
    std::string outPath;
    uint32_t displayID{};
    int fps{};
    bool showsCursor{};
    bool mic{};
    /// The recorded display's rectangle in X pixels, top-left origin; used to
    /// place pointer positions on it.
    double dispX{}, dispY{}, dispW{}, dispH{};
    bool sysAudio{true};
    bool operator==(const RecordOptions&) const = default;
};

struct CommandLine {
    enum class Mode { usage, probe, cursorProbe, cursorSelfTest, record, join };
    Mode mode{Mode::usage};
    RecordOptions options;
};

/// "usage: vantrel-recorder outPath displayID fps showsCursor mic dispX dispY dispW dispH"
extern const char* const kUsageText;

/// Reads the arguments after the program name. Only the first argument is
/// compared with the diagnostic flags and "--join" (whose movie, the next
/// argument, is taken as `options.outPath`). Numbers are read leniently (their leading
/// numeric part, 0 without one); a frame rate of 0 or less and a display size
/// that is not positive are usage errors, since nothing sensible can be recorded
/// or placed with them.
CommandLine parseCommandLine(const std::vector<std::string>& args);

/// Exit statuses of the program.
namespace ExitStatus {
inline constexpr int stopped = 0;
inline constexpr int captureError = 1;
inline constexpr int usage = 2;
inline constexpr int screenPermission = 3;
inline constexpr int finalizeTimeout = 4;
}  // namespace ExitStatus

/// Leading integer of a text ("12abc" → 12, "abc" → 0), saturated to 64 bits.
int64_t leadingInteger(const std::string& text);
/// Leading decimal number of a text ("1.5px" → 1.5, "abc" → 0), C locale.
double leadingNumber(const std::string& text);

}  // namespace vantrel
