/*
 * Keeps the colour tables of the three presets and moves the live theme between them. After the
 * constructor's direct fill, token and preset changes go through assign() and assignPreset(),
 * which mark the theme dirty when a value differs; flush() turns however many marks have gathered
 * into one changed() signal. apply() lays down a preset's table first and a stored accent override
 * on top of it, so the order of those two steps decides the final colours. The settings store
 * holds both choices as text.
 */
#include "Design/Theme.h"

#include "Design/ColorText.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/SettingsStore.h"

namespace vantrel {
namespace {

constexpr const char* kPresetKey = "themePreset";
constexpr const char* kAccentKey = "accentOverride";

// ink … success, in declaration order, per preset.
struct PresetColours {
    // The three tables below fill these by position, and the fields share one type, so a swapped
    // pair still compiles and shows only as wrong colours.
    unsigned ink, paper, card, cream, muted, shadow, onAccent, accent, accentDeep, accentSoft, lilac, lilacSoft, mint,
        mintSoft, rose, roseSoft, indigo, indigoSoft, amberSoft, danger, success;
};

constexpr PresetColours kVezar{0x000000, 0xF4F4F0, 0xFFFFFF, 0xFFFDF7, 0x5C5C5C, 0x000000, 0x000000,
                               0xFF7A1A, 0xF25C05, 0xFFE8D5, 0xFFC59A, 0xFFF3EA, 0x34D399, 0xD1FAE5,
                               0xFB7185, 0xFFE4E6, 0xF59E0B, 0xFEF3C7, 0xFEF3C7, 0xE11D48, 0x059669};
constexpr PresetColours kViolet{0x000000, 0xF4F4F0, 0xFFFFFF, 0xFFFDF7, 0x5C5C5C, 0x000000, 0x000000,
                                0x8B5CF6, 0x7C3AED, 0xEDE9FE, 0xC4B5FD, 0xF3EFFF, 0x34D399, 0xD1FAE5,
                                0xFB7185, 0xFFE4E6, 0x6366F1, 0xE0E7FF, 0xFEF3C7, 0xE11D48, 0x059669};
// The shadow here is the accent colour, not black, which is why setAccent() moves the shadow along
// in this preset.
constexpr PresetColours kVezarDark{0xF4F4F0, 0x111113, 0x1A1A1D, 0x222226, 0xA1A1A6, 0xFF7A1A, 0x000000,
                                   0xFF7A1A, 0xF25C05, 0x3A2414, 0x8A4B1F, 0x2A1D14, 0x34D399, 0x10372A,
                                   0xFB7185, 0x3D1A20, 0xF59E0B, 0x35290F, 0x35290F, 0xFB5577, 0x34D399};
// Shared by the presets, so it stays outside the tables: the constructor sets it and apply()
// leaves it alone.
constexpr unsigned kRecord = 0xEF4444;

const PresetColours& coloursOf(Theme::Preset p) {
    switch (p) {
        case Theme::Preset::violet: return kViolet;
        case Theme::Preset::vezarDark: return kVezarDark;
        case Theme::Preset::vezar: break;
    }
    return kVezar;
}

}  // namespace

QString Theme::rawValue(Preset preset) {
    switch (preset) {
        case Preset::violet: return "violet";
        case Preset::vezarDark: return "vezarDark";
        case Preset::vezar: break;
    }
    return "vezar";
}

// Compares against rawValue(), so the two directions cannot drift apart. The match is exact and
// case-sensitive: "vezardark" gives nullopt.
std::optional<Theme::Preset> Theme::presetFromRawValue(const QString& raw) {
    for (Preset p : allPresets)
        if (rawValue(p) == raw) return p;
    return std::nullopt;
}

Theme::Palette Theme::palette(Preset preset) {
    const PresetColours& c = coloursOf(preset);
    // Filled in Palette's order, paper first, while the tables start with ink. The colours come
    // from the preset's table, so an accent override does not show in them.
    return {rgbColor(c.paper), rgbColor(c.card), rgbColor(c.ink), rgbColor(c.accent), rgbColor(c.shadow)};
}

Theme& Theme::shared() {
    static Theme* theme = new Theme(SettingsStore::shared());  // lives for the whole process
    return *theme;
}

Theme::Theme(SettingsStore& store, QObject* parent) : QObject(parent), store_(store) {
    const PresetColours& c = kVezar;
    ink_ = rgbColor(c.ink), paper_ = rgbColor(c.paper), card_ = rgbColor(c.card), cream_ = rgbColor(c.cream);
    muted_ = rgbColor(c.muted), shadow_ = rgbColor(c.shadow), onAccent_ = rgbColor(c.onAccent);
    accent_ = rgbColor(c.accent), accentDeep_ = rgbColor(c.accentDeep), accentSoft_ = rgbColor(c.accentSoft);
    lilac_ = rgbColor(c.lilac), lilacSoft_ = rgbColor(c.lilacSoft), mint_ = rgbColor(c.mint);
    mintSoft_ = rgbColor(c.mintSoft), rose_ = rgbColor(c.rose), roseSoft_ = rgbColor(c.roseSoft);
    indigo_ = rgbColor(c.indigo), indigoSoft_ = rgbColor(c.indigoSoft), amberSoft_ = rgbColor(c.amberSoft);
    danger_ = rgbColor(c.danger), success_ = rgbColor(c.success), record_ = rgbColor(kRecord);

    // Only the exact raw values "vezarDark" and "violet" pick those presets.
    Preset initial = Preset::vezar;
    // With no stored value, or an unknown one such as "blue", the preset stays vezar, and apply()
    // below writes "vezar" back to the store.
    if (auto raw = store_.string(kPresetKey)) {
        if (*raw == "vezarDark") initial = Preset::vezarDark;
        else if (*raw == "violet") initial = Preset::violet;
    }
    // ready_ is still false here, so apply() announces nothing. Clearing dirty_ afterwards keeps
    // the first real change from being credited with these start-up assignments.
    apply(initial);
    dirty_ = false;
    ready_ = true;
}

void Theme::assign(QColor& field, const QColor& value) {
    if (field == value) return;
    field = value;
    dirty_ = true;
}

void Theme::assignPreset(Preset preset) {
    if (preset_ == preset) return;
    preset_ = preset;
    dirty_ = true;
}

void Theme::flush() {
    if (!dirty_) return;
    // Cleared before the signal, so a slot that changes the theme again leaves a fresh mark
    // instead of having it wiped on return.
    dirty_ = false;
    emit changed();
}

void Theme::apply(Preset preset) {
    // Must come before the accent step below: setAccent() reads preset_ to choose its mixing base
    // and weights.
    assignPreset(preset);
    store_.setValue(kPresetKey, rawValue(preset));
    const PresetColours& c = coloursOf(preset);
    assign(ink_, rgbColor(c.ink));
    assign(paper_, rgbColor(c.paper));
    assign(card_, rgbColor(c.card));
    assign(cream_, rgbColor(c.cream));
    assign(muted_, rgbColor(c.muted));
    assign(shadow_, rgbColor(c.shadow));
    assign(onAccent_, rgbColor(c.onAccent));
    assign(accent_, rgbColor(c.accent));
    assign(accentDeep_, rgbColor(c.accentDeep));
    assign(accentSoft_, rgbColor(c.accentSoft));
    assign(lilac_, rgbColor(c.lilac));
    assign(lilacSoft_, rgbColor(c.lilacSoft));
    assign(mint_, rgbColor(c.mint));
    assign(mintSoft_, rgbColor(c.mintSoft));
    assign(rose_, rgbColor(c.rose));
    assign(roseSoft_, rgbColor(c.roseSoft));
    assign(indigo_, rgbColor(c.indigo));
    assign(indigoSoft_, rgbColor(c.indigoSoft));
    assign(amberSoft_, rgbColor(c.amberSoft));
    assign(danger_, rgbColor(c.danger));
    assign(success_, rgbColor(c.success));
    // A missing override, or text that does not parse as a colour, leaves the preset's own accent
    // in place.
    if (auto stored = store_.string(kAccentKey)) {
        if (auto colour = colorFromHexString(*stored)) {
            // The flag stops setAccent() from flushing halfway through. Passing false for persist
            // also avoids writing the same value back and posting the notification twice.
            inApply_ = true;
            setAccent(*colour, false);
            inApply_ = false;
        }
    }
    // Observers hear of the change once, when every token holds its final value.
    if (ready_) {
        // The signal depends on the dirty mark, but the notification below is posted on every call
        // once the theme is ready.
        flush();
        NotificationCenter::shared().post(Notifications::themeChanged);
    }
}

void Theme::setAccent(const QColor& color, bool persist) {
    const bool dark = preset_ == Preset::vezarDark;
    // The dark base equals the dark preset's paper; the other presets mix towards white.
    const QColor base = dark ? rgbColor(0x111113) : rgbColor(0xFFFFFF);
    const double a1 = dark ? 0.78 : 0.84, a2 = dark ? 0.50 : 0.55, a3 = dark ? 0.86 : 0.90;
    assign(accent_, color);
    assign(accentDeep_, mixed(color, rgbColor(0x000000), 0.12));
    assign(accentSoft_, mixed(color, base, a1));
    assign(lilac_, mixed(color, base, a2));
    assign(lilacSoft_, mixed(color, base, a3));
    if (dark) assign(shadow_, color);
    // A colour without a hex form is treated like an unpersisted one: it shows now, but the stored
    // override is untouched and returns with the next apply(). No notification is posted on this
    // path.
    if (!persist || !hexString(color)) {
        if (ready_ && !inApply_) flush();
        return;
    }
    const auto text = hexString(color);
    store_.setValue(kAccentKey, *text);
    if (ready_) flush();
    NotificationCenter::shared().post(Notifications::themeChanged);
}

}  // namespace vantrel
