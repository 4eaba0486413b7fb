/*
 * Turns the recording's metadata document into a VantrelMeta and back. Reading goes from file text
 * to parsed JSON to fromJson, which takes one key at a time; a helper that meets a bad value
 * throws, and read turns the exception into an empty result with a reason. Writing goes through
 * to_json, whose key names must match those in fromJson or a saved document would no longer load.
 */
#include "Model/VantrelMeta.h"

#include "Model/JsonFile.h"

#include <climits>

namespace vantrel {

using namespace JsonRead;

namespace {

// The value arrives as a long long so that one too large for int is seen and refused: 3000000000
// throws here instead of being narrowed to a different number.
int requiredInt(const Json& j, const char* key) {
    long long v = requiredInteger(j, key);
    if (v < INT_MIN || v > INT_MAX) throw DecodeError(std::string("\"") + key + "\" is out of range");
    return static_cast<int>(v);
}

template <class T>
std::vector<T> requiredList(const Json& j, const char* key) {
    const Json& v = required(j, key);
    if (!v.is_array()) throw DecodeError(std::string("\"") + key + "\" is not a list");
    std::vector<T> out;
    out.reserve(v.size());
    // An element that throws abandons the whole list, so a partly read one is never returned.
    for (const Json& e : v) {
        if constexpr (std::is_same_v<T, double>) out.push_back(number(e, key));
        else out.push_back(e.get<T>());
    }
    return out;
}

// A missing key and an explicit null both give nothing, while an empty array gives an empty list.
// to_json keeps that difference by writing the key whenever a list is present.
std::optional<std::vector<double>> optionalTimes(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    return requiredList<double>(j, key);
}

std::optional<std::string> optionalFileName(const Json& j, const char* key) {
    auto name = optionalString(j, key);
    if (name && !isPlainFileName(*name)) return std::nullopt;  // never reach outside the folder
    return name;
}

}  // namespace

// The NUL test is needed because file calls that take C strings stop at the first NUL and would
// use a shorter name than the one checked here.
bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::optional<std::string> finishedSideFileName(std::string_view named) {
    constexpr std::string_view tail = ".partial";
    // At least one character must remain between the leading dot and the tail: "..partial" has 9
    // characters, which is 1 + 8, and gives nothing.
    if (named.size() <= 1 + tail.size() || named.front() != '.' || !named.ends_with(tail)) return std::nullopt;
    std::string name(named.substr(1, named.size() - 1 - tail.size()));
    // The shortened name can itself be unusable: "...partial" leaves ".", which is refused here.
    if (!isPlainFileName(name)) return std::nullopt;
    return name;
}

VantrelMeta VantrelMeta::fromJson(const Json& j) {
    if (!j.is_object()) throw DecodeError("the metadata document is not a JSON object");
    VantrelMeta m;
    m.version = requiredInt(j, "version");
    m.video = requiredString(j, "video");
    if (!isPlainFileName(m.video)) throw DecodeError("\"video\" is not a file name inside the recording folder");
    m.duration = requiredNumber(j, "duration");
    m.width = requiredInt(j, "width");
    m.height = requiredInt(j, "height");
    m.displaySurface = requiredString(j, "displaySurface");
    m.cliCursorBaked = requiredBool(j, "cliCursorBaked");
    m.hasAudio = requiredBool(j, "hasAudio");
    m.cursorPositions = requiredList<CursorSample>(j, "cursorPositions");
    m.clickTimestamps = requiredList<double>(j, "clickTimestamps");
    m.clickPositions = requiredList<ClickPoint>(j, "clickPositions");
    m.zoomTimestamps = requiredList<double>(j, "zoomTimestamps");
    m.keyTimestamps = optionalTimes(j, "keyTimestamps");
    m.scrollTimestamps = optionalTimes(j, "scrollTimestamps");
    m.webcam = optionalFileName(j, "webcam");
    m.webcamOffset = optionalNumber(j, "webcamOffset");
    m.mic = optionalFileName(j, "mic");
    return m;
}

// Lets the JSON library convert with the same strict checks; m is assigned after fromJson has
// succeeded, so a throw leaves it as it was.
void from_json(const Json& j, VantrelMeta& m) { m = VantrelMeta::fromJson(j); }

void to_json(Json& j, const VantrelMeta& m) {
    j = Json::object();
    j["version"] = m.version;
    j["video"] = m.video;
    j["duration"] = m.duration;
    j["width"] = m.width;
    j["height"] = m.height;
    j["displaySurface"] = m.displaySurface;
    j["cliCursorBaked"] = m.cliCursorBaked;
    j["hasAudio"] = m.hasAudio;
    j["cursorPositions"] = m.cursorPositions;
    j["clickTimestamps"] = m.clickTimestamps;
    j["clickPositions"] = m.clickPositions;
    j["zoomTimestamps"] = m.zoomTimestamps;
    if (m.keyTimestamps) j["keyTimestamps"] = *m.keyTimestamps;
    if (m.scrollTimestamps) j["scrollTimestamps"] = *m.scrollTimestamps;
    if (m.webcam) j["webcam"] = *m.webcam;
    if (m.webcamOffset) j["webcamOffset"] = *m.webcamOffset;
    if (m.mic) j["mic"] = *m.mic;
}

std::optional<VantrelMeta> VantrelMeta::read(const std::filesystem::path& folder, std::string* error) {
    const auto bytes = JsonFile::readText(folder / fileName, error);
    if (!bytes) return std::nullopt;
    // Malformed text comes back as a discarded value, which has to be tested before fromJson looks
    // at the document.
    Json doc = JsonRead::parseDocument(*bytes);
    if (doc.is_discarded()) {
        if (error) *error = "the metadata document is not valid JSON";
        return std::nullopt;
    }
    // The wide catch also takes in the JSON library's own exceptions, which a conversion such as
    // get can raise.
    try {
        return fromJson(doc);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

bool VantrelMeta::save(const std::filesystem::path& folder, std::string* error) const {
    // The conversion runs to_json. JSON has no NaN or infinity, hence the ready-made reason for
    // such a number.
    return JsonFile::save(folder / fileName, Json(*this), "the metadata holds a number that is not finite", error);
}

}  // namespace vantrel
