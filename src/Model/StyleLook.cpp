/*
 * Keeps the user's saved looks as one JSON array in the settings store and copies look fields to
 * and from an edit's settings. Reading goes through storedEntries, which tells an absent list from
 * damaged data. Saving and removing go through entriesToChange, work on the entries as raw JSON
 * and write the whole array back with store, so entries that do not decode survive a change. A new
 * look field has to be added to the constructor, applyTo, to_json and from_json alike.
 */
#include "Model/StyleLook.h"

#include "Model/JsonFile.h"
#include "Model/Uuid.h"
#include "Platform/Core/SettingsStore.h"

#include <algorithm>

namespace vantrel {

using namespace JsonRead;

namespace {

template <RawEnum E>
E requiredEnum(const Json& j, const char* key) {
    return required(j, key).get<E>();
}

const QString kKey = QString::fromLatin1(StyleLook::settingsKey);
// Where stored data that is no JSON array at all is kept before the first
// save replaces it.
const QString kDamagedKey = QString::fromLatin1("vantrel-style-presets-damaged");

// The stored entries as they are, readable or not; nothing when there is no
// stored list or it is not a JSON array.
std::optional<Json> storedEntries(SettingsStore& store, QByteArray* raw = nullptr) {
    store.sync();  // pick up what another process stored
    auto data = store.data(kKey);
    // No stored value counts as an empty list, not as damage, so a first save sets nothing aside.
    if (!data) return Json::array();
    // Handed over before parsing, so the caller has the bytes even when they turn out not to be an
    // array.
    if (raw) *raw = *data;
    Json doc = JsonRead::parseDocument(std::string_view(data->constData(), static_cast<size_t>(data->size())));
    if (doc.is_discarded() || !doc.is_array()) return std::nullopt;
    return doc;
}

void store(SettingsStore& settings, const Json& entries) {
    const std::string text = JsonFile::text(entries);
    settings.setValue(kKey, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

// The stored entries to change; damaged data is kept aside first so that
// replacing it loses nothing.
Json entriesToChange(SettingsStore& settings) {
    QByteArray raw;
    if (auto entries = storedEntries(settings, &raw)) return *entries;
    settings.setValue(kDamagedKey, raw);
    return Json::array();
}

// Reads the id alone, without decoding the look, so an entry with a bad or missing field elsewhere
// can still be replaced or removed by id. An entry that is no object or has no text id gives
// nothing, which equals no id.
std::optional<std::string> entryId(const Json& entry) {
    if (!entry.is_object()) return std::nullopt;
    auto it = entry.find("id");
    if (it == entry.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

// The id is fresh even for the same name and settings, so saving the result appends a look rather
// than replacing one.
StyleLook::StyleLook(std::string name, const EditorSettings& s)
    : id(newUuidString()),
      name(std::move(name)),
      backgroundColor(s.backgroundColor),
      backgroundType(s.backgroundType),
      gradientAngle(s.gradientAngle),
      gradientFrom(s.gradientFrom),
      gradientTo(s.gradientTo),
      wallpaperId(s.wallpaperId),
      backgroundPattern(s.backgroundPattern),
      backgroundPatternOpacity(s.backgroundPatternOpacity),
      padding(s.padding),
      borderRadius(s.borderRadius),
      windowFrame(s.windowFrame),
      aspectRatio(s.aspectRatio),
      cursorStyle(s.cursorStyle),
      cursorColor(s.cursorColor),
      cursorScale(s.cursorScale),
      cursorPlayfulness(s.cursorPlayfulness),
      clickSoundsEnabled(s.clickSoundsEnabled),
      musicTrack(s.musicTrack),
      musicVolume(s.musicVolume) {}

// Mirrors the constructor: a field copied there but not here would be saved and then have no
// effect when the look is applied.
void StyleLook::applyTo(EditorSettings& s) const {
    s.backgroundColor = backgroundColor;
    s.backgroundType = backgroundType;
    s.gradientAngle = gradientAngle;
    s.gradientFrom = gradientFrom;
    s.gradientTo = gradientTo;
    s.wallpaperId = wallpaperId;
    s.backgroundPattern = backgroundPattern;
    s.backgroundPatternOpacity = backgroundPatternOpacity;
    s.padding = padding;
    s.borderRadius = borderRadius;
    s.windowFrame = windowFrame;
    s.aspectRatio = aspectRatio;
    s.cursorStyle = cursorStyle;
    s.cursorColor = cursorColor;
    s.cursorScale = cursorScale;
    s.cursorPlayfulness = cursorPlayfulness;
    s.clickSoundsEnabled = clickSoundsEnabled;
    s.musicTrack = musicTrack;
    s.musicVolume = musicVolume;
}

// The keys must match those from_json asks for, as each one is required there; renaming one in
// both would leave looks stored earlier out of loadAll.
void to_json(Json& j, const StyleLook& l) {
    j = Json::object();
    j["id"] = l.id;
    j["name"] = l.name;
    j["backgroundColor"] = l.backgroundColor;
    j["backgroundType"] = l.backgroundType;
    j["gradientAngle"] = l.gradientAngle;
    j["gradientFrom"] = l.gradientFrom;
    j["gradientTo"] = l.gradientTo;
    j["wallpaperId"] = l.wallpaperId;
    j["backgroundPattern"] = l.backgroundPattern;
    j["backgroundPatternOpacity"] = l.backgroundPatternOpacity;
    j["padding"] = l.padding;
    j["borderRadius"] = l.borderRadius;
    j["windowFrame"] = l.windowFrame;
    j["aspectRatio"] = l.aspectRatio;
    j["cursorStyle"] = l.cursorStyle;
    j["cursorColor"] = l.cursorColor;
    j["cursorScale"] = l.cursorScale;
    j["cursorPlayfulness"] = l.cursorPlayfulness;
    j["clickSoundsEnabled"] = l.clickSoundsEnabled;
    j["musicTrack"] = l.musicTrack;
    j["musicVolume"] = l.musicVolume;
}

// Fields are set one by one, so a throw part way leaves l half filled. loadAll decodes each entry
// into a fresh value and drops it on a throw.
void from_json(const Json& j, StyleLook& l) {
    if (!j.is_object()) throw DecodeError("a look is not an object");
    l.id = requiredString(j, "id");
    l.name = requiredString(j, "name");
    l.backgroundColor = requiredString(j, "backgroundColor");
    l.backgroundType = requiredEnum<BackgroundType>(j, "backgroundType");
    l.gradientAngle = requiredNumber(j, "gradientAngle");
    l.gradientFrom = requiredString(j, "gradientFrom");
    l.gradientTo = requiredString(j, "gradientTo");
    l.wallpaperId = requiredEnum<WallpaperID>(j, "wallpaperId");
    l.backgroundPattern = requiredEnum<PatternKind>(j, "backgroundPattern");
    l.backgroundPatternOpacity = requiredNumber(j, "backgroundPatternOpacity");
    l.padding = requiredNumber(j, "padding");
    l.borderRadius = requiredNumber(j, "borderRadius");
    l.windowFrame = requiredEnum<WindowFrame>(j, "windowFrame");
    l.aspectRatio = requiredEnum<AspectRatio>(j, "aspectRatio");
    l.cursorStyle = requiredEnum<CursorStyle>(j, "cursorStyle");
    l.cursorColor = requiredString(j, "cursorColor");
    l.cursorScale = requiredNumber(j, "cursorScale");
    l.cursorPlayfulness = requiredNumber(j, "cursorPlayfulness");
    l.clickSoundsEnabled = requiredBool(j, "clickSoundsEnabled");
    l.musicTrack = requiredEnum<MusicTrack>(j, "musicTrack");
    l.musicVolume = requiredNumber(j, "musicVolume");
}

std::vector<StyleLook> StyleLook::loadAll(SettingsStore& settings) {
    std::vector<StyleLook> looks;
    auto entries = storedEntries(settings);
    if (!entries) return looks;
    for (const Json& entry : *entries) {
        // Each entry has its own try, so one that fails does not hide the ones after it.
        try {
            looks.push_back(entry.get<StyleLook>());
        } catch (const std::exception&) {
            // Left out of the list but kept in storage.
        }
    }
    return looks;
}

bool StyleLook::saveAll(const std::vector<StyleLook>& looks, SettingsStore& settings) {
    Json updates = looks;
    // Checked before entriesToChange, which may itself write to the store, so a refusal changes no
    // setting. JSON has no form for infinity or NaN.
    if (!JsonRead::allNumbersFinite(updates)) return false;
    Json entries = entriesToChange(settings);
    for (const Json& look : updates) {
        const std::string id = look["id"].get<std::string>();
        // Only the first entry with this id is replaced. Appended looks are searched too, so two
        // new looks with one id in the same call end as one entry holding the later values.
        auto same = std::find_if(entries.begin(), entries.end(), [&](const Json& e) { return entryId(e) == id; });
        if (same != entries.end()) *same = look;
        else entries.push_back(look);
    }
    store(settings, entries);
    return true;
}

void StyleLook::remove(const std::string& id, SettingsStore& settings) {
    Json entries = entriesToChange(settings);
    Json kept = Json::array();
    // An entry without a text id compares unequal to any id and is kept. Every match is dropped,
    // so duplicates go together.
    for (Json& e : entries)
        if (entryId(e) != id) kept.push_back(std::move(e));
    store(settings, kept);
}

std::vector<StyleLook> StyleLook::loadAll() { return loadAll(SettingsStore::shared()); }
bool StyleLook::saveAll(const std::vector<StyleLook>& looks) { return saveAll(looks, SettingsStore::shared()); }
void StyleLook::remove(const std::string& id) { remove(id, SettingsStore::shared()); }

}  // namespace vantrel
