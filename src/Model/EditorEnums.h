#pragma once
// The enumerations of the edit settings, each with its stored text.
//
// Every enumeration is a closed set of cases with a text raw value: files and
// saved looks store that text, `parse<E>` accepts exactly the listed texts
// (case-sensitive, no trimming) and gives nothing for any other, and
// `allCases<E>()` lists the cases in their fixed order. Where a type is
// identifiable its id is its raw value.
//
// A case the system calls "auto" is spelled `auto_` here, "auto" being a word
// the language keeps for itself.
#include "Model/JsonRead.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantrel {

// Each enumeration's cases with their raw texts, in listing order.
template <class E>
struct EnumTable;

template <class E>
concept RawEnum = requires {
    EnumTable<E>::entries;
};

template <RawEnum E>
constexpr std::string_view rawValue(E v) {
    for (const auto& [c, raw] : EnumTable<E>::entries)
        if (c == v) return raw;
    return {};
}

template <RawEnum E>
constexpr std::optional<E> parse(std::string_view raw) {
    for (const auto& [c, text] : EnumTable<E>::entries)
        if (text == raw) return c;
    return std::nullopt;
}

template <RawEnum E>
constexpr auto allCases() {
    constexpr std::size_t n = EnumTable<E>::entries.size();
    std::array<E, n> out{};
    for (std::size_t i = 0; i < n; ++i) out[i] = EnumTable<E>::entries[i].first;
    return out;
}

// Enumerations travel in JSON as their raw text; any other text does not read.
template <RawEnum E>
void to_json(Json& j, E v) {
    j = std::string(rawValue(v));
}

template <RawEnum E>
void from_json(const Json& j, E& v) {
    if (!j.is_string()) throw DecodeError("expected a text naming a case");
    auto parsed = parse<E>(j.get_ref<const std::string&>());
    if (!parsed) throw DecodeError("\"" + j.get<std::string>() + "\" names no case");
    v = *parsed;
}

#define VANTREL_ENUM_TABLE(E, ...)                        \
    template <>                                           \
    struct EnumTable<E> {                                 \
        static constexpr std::array entries{__VA_ARGS__}; \
    };

template <class E>
using RawCase = std::pair<E, std::string_view>;

// Smoothing preset of the drawn cursor's path.
enum class CursorPresetName { smooth, snappy, slow };
VANTREL_ENUM_TABLE(CursorPresetName, RawCase<CursorPresetName>{CursorPresetName::smooth, "smooth"},
                   RawCase<CursorPresetName>{CursorPresetName::snappy, "snappy"},
                   RawCase<CursorPresetName>{CursorPresetName::slow, "slow"})

std::string_view rawValue(CursorPresetName v);
std::optional<CursorPresetName> cursorPresetName(std::string_view raw);

// Which background is drawn behind the video.
enum class BackgroundType { solid, gradient, wallpaper };
VANTREL_ENUM_TABLE(BackgroundType, RawCase<BackgroundType>{BackgroundType::solid, "solid"},
                   RawCase<BackgroundType>{BackgroundType::gradient, "gradient"},
                   RawCase<BackgroundType>{BackgroundType::wallpaper, "wallpaper"})

// The built-in wallpapers.
enum class WallpaperID { meshDawn, meshOcean, meshOrchid, softOrbs, aurora, paperGrain, geoSoft, glowCoral };
VANTREL_ENUM_TABLE(WallpaperID, RawCase<WallpaperID>{WallpaperID::meshDawn, "mesh-dawn"},
                   RawCase<WallpaperID>{WallpaperID::meshOcean, "mesh-ocean"},
                   RawCase<WallpaperID>{WallpaperID::meshOrchid, "mesh-orchid"},
                   RawCase<WallpaperID>{WallpaperID::softOrbs, "soft-orbs"},
                   RawCase<WallpaperID>{WallpaperID::aurora, "aurora"},
                   RawCase<WallpaperID>{WallpaperID::paperGrain, "paper-grain"},
                   RawCase<WallpaperID>{WallpaperID::geoSoft, "geo-soft"},
                   RawCase<WallpaperID>{WallpaperID::glowCoral, "glow-coral"})

// Pattern drawn over the background.
enum class PatternKind { none, dots, grid, graph, diagonal, waves, blobs };
VANTREL_ENUM_TABLE(PatternKind, RawCase<PatternKind>{PatternKind::none, "none"},
                   RawCase<PatternKind>{PatternKind::dots, "dots"}, RawCase<PatternKind>{PatternKind::grid, "grid"},
                   RawCase<PatternKind>{PatternKind::graph, "graph"},
                   RawCase<PatternKind>{PatternKind::diagonal, "diagonal"},
                   RawCase<PatternKind>{PatternKind::waves, "waves"}, RawCase<PatternKind>{PatternKind::blobs, "blobs"})

// Window bar drawn above the video.
enum class WindowFrame { none, macosLight, macosDark };
VANTREL_ENUM_TABLE(WindowFrame, RawCase<WindowFrame>{WindowFrame::none, "none"},
                   RawCase<WindowFrame>{WindowFrame::macosLight, "macos-light"},
                   RawCase<WindowFrame>{WindowFrame::macosDark, "macos-dark"})

// Shape of the drawn cursor.
enum class CursorStyle { arrow, dot, ring };
VANTREL_ENUM_TABLE(CursorStyle, RawCase<CursorStyle>{CursorStyle::arrow, "arrow"},
                   RawCase<CursorStyle>{CursorStyle::dot, "dot"}, RawCase<CursorStyle>{CursorStyle::ring, "ring"})

// Where in the following window the pointer is held.
enum class CursorAnchorPreset { center, bottomCenter, left, right, custom };
VANTREL_ENUM_TABLE(CursorAnchorPreset, RawCase<CursorAnchorPreset>{CursorAnchorPreset::center, "center"},
                   RawCase<CursorAnchorPreset>{CursorAnchorPreset::bottomCenter, "bottom-center"},
                   RawCase<CursorAnchorPreset>{CursorAnchorPreset::left, "left"},
                   RawCase<CursorAnchorPreset>{CursorAnchorPreset::right, "right"},
                   RawCase<CursorAnchorPreset>{CursorAnchorPreset::custom, "custom"})

// Corner of the webcam bubble.
enum class WebcamCorner { topLeft, topRight, bottomLeft, bottomRight };
VANTREL_ENUM_TABLE(WebcamCorner, RawCase<WebcamCorner>{WebcamCorner::topLeft, "top-left"},
                   RawCase<WebcamCorner>{WebcamCorner::topRight, "top-right"},
                   RawCase<WebcamCorner>{WebcamCorner::bottomLeft, "bottom-left"},
                   RawCase<WebcamCorner>{WebcamCorner::bottomRight, "bottom-right"})

enum class WebcamShape { circle, rounded };
VANTREL_ENUM_TABLE(WebcamShape, RawCase<WebcamShape>{WebcamShape::circle, "circle"},
                   RawCase<WebcamShape>{WebcamShape::rounded, "rounded"})

// Export size; the long sides are 1280, 1920, 2560 and 3840 pixels.
enum class ExportResolution { p720, p1080, p1440, p4k };
VANTREL_ENUM_TABLE(ExportResolution, RawCase<ExportResolution>{ExportResolution::p720, "720p"},
                   RawCase<ExportResolution>{ExportResolution::p1080, "1080p"},
                   RawCase<ExportResolution>{ExportResolution::p1440, "1440p"},
                   RawCase<ExportResolution>{ExportResolution::p4k, "4k"})

enum class ExportFormat { mp4, gif };
VANTREL_ENUM_TABLE(ExportFormat, RawCase<ExportFormat>{ExportFormat::mp4, "mp4"},
                   RawCase<ExportFormat>{ExportFormat::gif, "gif"})

// Output aspect; `auto_` takes the (cropped) source's aspect.
enum class AspectRatio { auto_, wide, vertical, square, classic };
VANTREL_ENUM_TABLE(AspectRatio, RawCase<AspectRatio>{AspectRatio::auto_, "auto"},
                   RawCase<AspectRatio>{AspectRatio::wide, "16:9"}, RawCase<AspectRatio>{AspectRatio::vertical, "9:16"},
                   RawCase<AspectRatio>{AspectRatio::square, "1:1"}, RawCase<AspectRatio>{AspectRatio::classic, "4:3"})

// The short display text: "Auto", "16:9", "9:16", "1:1", "4:3".
std::string_view label(AspectRatio v);

// Look of the captions.
enum class CaptionLook { pill, clean, karaoke, bold, minimal };
VANTREL_ENUM_TABLE(CaptionLook, RawCase<CaptionLook>{CaptionLook::pill, "pill"},
                   RawCase<CaptionLook>{CaptionLook::clean, "clean"},
                   RawCase<CaptionLook>{CaptionLook::karaoke, "karaoke"},
                   RawCase<CaptionLook>{CaptionLook::bold, "bold"},
                   RawCase<CaptionLook>{CaptionLook::minimal, "minimal"})

// The aspect the crop frame is held to while the user drags it. The editor
// keeps it; it is not part of the edit settings. Note the order: `square`
// comes before `vertical` here.
enum class CropAspectLock { free, original, wide, square, vertical, classic };
VANTREL_ENUM_TABLE(CropAspectLock, RawCase<CropAspectLock>{CropAspectLock::free, "free"},
                   RawCase<CropAspectLock>{CropAspectLock::original, "original"},
                   RawCase<CropAspectLock>{CropAspectLock::wide, "16:9"},
                   RawCase<CropAspectLock>{CropAspectLock::square, "1:1"},
                   RawCase<CropAspectLock>{CropAspectLock::vertical, "9:16"},
                   RawCase<CropAspectLock>{CropAspectLock::classic, "4:3"})

// The background-music catalogue. A raw value beginning with "cc0-" names a
// recording among the application's music resources (file stem = the raw
// value without that prefix); every other case but `none` is synthesised.
enum class MusicTrack {
    none,
    energyKick,
    popSpark,
    lofiTap,
    nightDrive,
    oceanWash,
    trapBounce,
    pianoKeys,
    mountainKing,
    morningMood,
    quarel40,
    figaro,
    nocturne,
    valse,
    hollwickAria,
    picnic,
    beach,
    sugarCoffee,
    sunflowers,
    chillOut,
};
VANTREL_ENUM_TABLE(
    MusicTrack, RawCase<MusicTrack>{MusicTrack::none, "none"},
    RawCase<MusicTrack>{MusicTrack::energyKick, "energy-kick"}, RawCase<MusicTrack>{MusicTrack::popSpark, "pop-spark"},
    RawCase<MusicTrack>{MusicTrack::lofiTap, "lofi-tap"}, RawCase<MusicTrack>{MusicTrack::nightDrive, "night-drive"},
    RawCase<MusicTrack>{MusicTrack::oceanWash, "ocean-wash"},
    RawCase<MusicTrack>{MusicTrack::trapBounce, "trap-bounce"},
    RawCase<MusicTrack>{MusicTrack::pianoKeys, "piano-keys"},
    RawCase<MusicTrack>{MusicTrack::mountainKing, "cc0-mountain-king"},
    RawCase<MusicTrack>{MusicTrack::morningMood, "cc0-morning-mood"},
    RawCase<MusicTrack>{MusicTrack::quarel40, "cc0-quarel-40"}, RawCase<MusicTrack>{MusicTrack::figaro, "cc0-figaro"},
    RawCase<MusicTrack>{MusicTrack::nocturne, "cc0-nocturne"}, RawCase<MusicTrack>{MusicTrack::valse, "cc0-valse"},
    RawCase<MusicTrack>{MusicTrack::hollwickAria, "cc0-hollwick-aria"},
    RawCase<MusicTrack>{MusicTrack::picnic, "cc0-picnic"}, RawCase<MusicTrack>{MusicTrack::beach, "cc0-beach"},
    RawCase<MusicTrack>{MusicTrack::sugarCoffee, "cc0-sugar-coffee"},
    RawCase<MusicTrack>{MusicTrack::sunflowers, "cc0-sunflowers"},
    RawCase<MusicTrack>{MusicTrack::chillOut, "cc0-chill-out"})

// The headings under which the music panel lists the tracks; the raw value is
// the heading text.
enum class MusicTrackGroup { classics, modern, synth };
VANTREL_ENUM_TABLE(MusicTrackGroup, RawCase<MusicTrackGroup>{MusicTrackGroup::classics, "Famous classics"},
                   RawCase<MusicTrackGroup>{MusicTrackGroup::modern, "Modern"},
                   RawCase<MusicTrackGroup>{MusicTrackGroup::synth, "Made by Vantrel"})

// Display name, one-line description and heading of a track. `none` belongs
// to `synth` by the rule but the panel never lists it under a heading.
std::string_view name(MusicTrack v);
std::string_view hint(MusicTrack v);
MusicTrackGroup group(MusicTrack v);

#undef VANTREL_ENUM_TABLE

}  // namespace vantrel
