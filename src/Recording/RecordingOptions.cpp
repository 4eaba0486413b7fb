/*
 * Carries the recording options between the struct and the settings store, and turns a take's
 * elapsed seconds into text. Loading starts from the struct's defaults and replaces a field where
 * the store yields a value; saving writes under the same keys, so the key strings in both
 * functions must stay identical.
 */
#include "Recording/RecordingOptions.h"

#include "Platform/Core/SettingsStore.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace vantrel {

namespace {

std::optional<int> integer(const SettingsStore& s, const char* key) {
    auto n = s.number(key);
    // Numbers beyond int's range are refused before the cast, which would be undefined for them. A
    // fraction is cut toward zero, so 59.9 reads as 59.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
    return int(std::trunc(*n));
}

}  // namespace

RecordingOptions RecordingOptions::load(const SettingsStore& s) {
    RecordingOptions o;
    o.fps = integer(s, "fps").value_or(o.fps);
    o.mic = s.boolean("mic").value_or(o.mic);
    o.systemAudio = s.boolean("systemAudio").value_or(o.systemAudio);
    o.camera = s.boolean("camera").value_or(o.camera);
    o.countdown = s.boolean("countdown").value_or(o.countdown);
    if (auto id = s.string("cameraID")) o.cameraID = id->toStdString();
    if (auto id = s.string("micID")) o.micID = id->toStdString();
    o.cameraPreview = s.boolean("cameraPreview").value_or(o.cameraPreview);
    o.displayIndex = integer(s, "displayIndex").value_or(0);
    return o;
}

void RecordingOptions::save(SettingsStore& s) const {
    s.setValue("fps", fps);
    s.setValue("mic", mic);
    s.setValue("systemAudio", systemAudio);
    s.setValue("camera", camera);
    s.setValue("countdown", countdown);
    // A key left behind would bring the old camera back at the next load.
    if (cameraID) s.setValue("cameraID", QString::fromStdString(*cameraID));
    else s.remove("cameraID");
    if (micID) s.setValue("micID", QString::fromStdString(*micID));
    else s.remove("micID");
    s.setValue("cameraPreview", cameraPreview);
    s.setValue("displayIndex", displayIndex);
}

std::string formatElapsed(double seconds) {
    // A take never runs for years; the cap keeps the conversion defined.
    constexpr double kMax = 1e9;
    // Rounds down, so 125.9 becomes 125 and shows as "02:05".
    long long whole = std::isfinite(seconds) && seconds > 0 ? (long long)std::floor(std::min(seconds, kMax)) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60, whole % 60);
    return text;
}

}  // namespace vantrel
