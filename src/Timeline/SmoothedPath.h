#pragma once
// The drawn cursor never follows the raw pointer: tremor is filtered out, the
// samples are spaced every 8 ms and a damped spring is run over them forwards
// and then backwards, which smooths the motion without making it late.
// Times are source seconds; positions are 0..1 of the source from its top-left.
#include "Model/CursorSample.h"
#include "Model/EditorEnums.h"

#include <optional>
#include <vector>

namespace vantrel {

// One point of a computed path.
struct PathSample {
    double time{};
    double x{};
    double y{};
    bool operator==(const PathSample&) const = default;
};

// A computed pointer or follow-window path, in increasing time; empty means no
// path.
struct SmoothedPath {
    std::vector<PathSample> samples;
    bool operator==(const SmoothedPath&) const = default;
};

// A position on the source.
struct CursorPosition {
    double x{};
    double y{};
    bool operator==(const CursorPosition&) const = default;
};

// The spring constants of a smoothing preset.
struct CursorPhysics {
    double stiffness{};
    double damping{};
    double mass{};
    bool operator==(const CursorPhysics&) const = default;

    static CursorPhysics forPreset(CursorPresetName preset);
};

// The smoothed pointer path of samples in time order. Samples whose time or
// position is not a number are left out.
SmoothedPath computeSmoothedPath(const std::vector<CursorSample>& samples, CursorPresetName preset);

// Holds the pointer still until it has moved 0.003 from where it was last held,
// which removes hand tremor. Same length, times and shapes as the input.
std::vector<CursorSample> filterShake(const std::vector<CursorSample>& samples);

// One run of the spring over `samples` in list order, one 8 ms step per sample,
// starting at rest on the first sample. Same length and times as the input.
std::vector<PathSample> springPass(const std::vector<PathSample>& samples, const CursorPhysics& physics);

// The pointer at source time `t` from samples in time order: the first sample
// before it, the last after it, linear between the two samples around it (the
// earlier one when their times are equal). Nothing for no samples. A search of
// a few probes near where `t` falls; no allocation.
std::optional<CursorPosition> cursorAtTime(double t, const std::vector<CursorSample>& samples);

// The same look-up on a computed path.
std::optional<CursorPosition> smoothedPosition(double t, const SmoothedPath& path);

}  // namespace vantrel
