/*
 * Keeps the report of an AI edit as a JSON file in a folder and works out which of its cuts are in
 * force. Saving converts the report, checks its numbers and then writes; loading parses and
 * decodes, and treats every decoding exception as an unreadable file whose text is set aside.
 * Dates pass through a strict pair of text conversions, so a malformed date makes the whole report
 * unreadable. The decoder builds a complete new report before it replaces the target.
 */
#include "AI/AIEditReport.h"

#include "AI/JsonLists.h"

#include "Model/JsonFile.h"
#include "Platform/Base/AtomicFile.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <unordered_set>

namespace vantrel {

namespace fs = std::filesystem;

std::vector<CutRange> AIEditReport::activeCuts() const {
    // Ids in the restored list that match no cut have no effect, and cuts sharing a restored id
    // all drop out.
    const std::unordered_set<std::string> off(restored.begin(), restored.end());
    std::vector<CutRange> out;
    for (const auto& c : cuts)
        if (!off.count(c.id)) out.push_back(c);
    return out;
}

// Cuts from 2 to 5 and from 4 to 6 give 3 + 2 = 5 seconds, although they cover only 4.
double AIEditReport::secondsCut() const {
    double total = 0;
    for (const auto& c : activeCuts()) total += c.end - c.start;
    return total;
}

void AIEditReport::save(const fs::path& folder) const {
    const Json j = *this;
    // Checked before the write, because JSON has no form for NaN or infinity and the file would
    // not read back as numbers.
    if (!JsonRead::allNumbersFinite(j)) throw DecodeError("the AI edit report holds a number that is not finite");
    writeFileAtomically(folder / fileName, j.dump(2) + "\n");
}

std::optional<AIEditReport> AIEditReport::load(const fs::path& folder, bool* keptAside) {
    // Set first, so that the early returns for a missing file and for a good report both leave it
    // false.
    if (keptAside) *keptAside = false;
    const auto file = folder / fileName;
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    const auto text = JsonFile::readText(file, nullptr);
    if (text) {
        try {
            const Json j = JsonRead::parseDocument(*text);
            // A missing key or a wrong type throws here and is caught below; a discarded parse
            // falls through. Both end in the copy to the side.
            if (!j.is_discarded()) return j.get<AIEditReport>();
        } catch (const std::exception&) {}
    }
    // Unreadable: keep the bytes aside before anything can overwrite them.
    if (text) {
        const bool kept = tryWriteFileAtomically(folder / keptAsideName, *text);
        if (keptAside) *keptAside = kept;
    }
    return std::nullopt;
}

bool AIEditReport::remove(const fs::path& folder) {
    std::error_code ec;
    fs::remove(folder / fileName, ec);
    // Judged by whether the file is still there, so a folder that never had a report also gives
    // true.
    return !fs::exists(folder / fileName, ec);
}

std::string iso8601(AIEditReport::Clock::time_point t) {
    // Floor goes to the earlier second even before 1970, where plain truncation would go to the
    // later one.
    const std::time_t secs = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::optional<AIEditReport::Clock::time_point> parseIso8601(const std::string& text) {
    int y, mo, d, h, mi, s, consumed = 0;
    // The count of 19 proves that all fields have full width, which also makes the fixed indexes
    // and the substr below valid.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &consumed) != 6 ||
        consumed != 19)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return std::nullopt;
    // %d also accepts a leading space or sign, so " 9" or "+9" would pass as a two-character field
    // without this check.
    for (int i : {0, 5, 8, 11, 14, 17})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    int offset = 0;
    // Whatever follows the seconds must be a zone, so a fraction such as ".5Z" is refused.
    const std::string zone = text.substr(19);
    if (zone == "Z") {
        offset = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        int oh, om;
        if (std::sscanf(zone.c_str() + 1, "%2d:%2d", &oh, &om) != 2 || oh > 23 || om > 59) return std::nullopt;
        offset = (zone[0] == '+' ? 1 : -1) * (oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    // Second 60 is let through for leap seconds; the sum below carries it into the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    using namespace std::chrono;
    const year_month_day ymd{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    // Catches days that pass the range check but are not in the month, such as 30 February.
    if (!ymd.ok()) return std::nullopt;
    // The offset is taken away to reach UTC: 09:15 with "+02:00" has an offset of 7200 seconds and
    // becomes 07:15.
    return sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} - seconds{offset};
}

void to_json(Json& j, const AIChapter& c) { j = Json{{"time", c.time}, {"title", c.title}}; }

void from_json(const Json& j, AIChapter& c) {
    c.time = JsonRead::requiredNumber(j, "time");
    c.title = JsonRead::requiredString(j, "title");
}

namespace {

// Gives nothing for an absent key and for null alike, while an empty list stays a present, empty
// list.
std::optional<std::vector<std::string>> optionalTexts(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    return JsonLists::texts(*it, key);
}

}  // namespace

void to_json(Json& j, const AIEditReport& r) {
    j = Json{{"date", iso8601(r.date)},  {"usedModel", r.usedModel},
             {"cuts", r.cuts},           {"restored", r.restored},
             {"cutPoints", r.cutPoints}, {"overlayIDs", r.overlayIDs},
             {"zoomIDs", r.zoomIDs},     {"captionsAdded", r.captionsAdded},
             {"chapters", r.chapters},   {"title", r.title},
             {"summary", r.summary},     {"description", r.description},
             {"tags", r.tags},           {"creditsUsed", r.creditsUsed},
             {"options", r.options}};
    // Optional keys are written only when set, so absent and empty remain distinct after reading
    // back.
    if (r.speedIDs) j["speedIDs"] = *r.speedIDs;
    if (r.creditsLeft) j["creditsLeft"] = *r.creditsLeft;
    if (r.suggested) j["suggested"] = *r.suggested;
    if (r.reviewNotes) j["reviewNotes"] = *r.reviewNotes;
    if (r.modeUsed) j["modeUsed"] = *r.modeUsed;
}

void from_json(const Json& j, AIEditReport& r) {
    using namespace JsonRead;
    AIEditReport out;
    const auto date = parseIso8601(requiredString(j, "date"));
    if (!date) throw DecodeError("\"date\" is not an ISO 8601 date");
    out.date = *date;
    out.usedModel = requiredBool(j, "usedModel");
    out.cuts = JsonLists::records<CutRange>(required(j, "cuts"), "cuts");
    out.restored = JsonLists::texts(required(j, "restored"), "restored");
    out.cutPoints = JsonLists::numbers(required(j, "cutPoints"), "cutPoints");
    out.overlayIDs = JsonLists::texts(required(j, "overlayIDs"), "overlayIDs");
    out.zoomIDs = JsonLists::texts(required(j, "zoomIDs"), "zoomIDs");
    out.speedIDs = optionalTexts(j, "speedIDs");
    out.captionsAdded = requiredInteger(j, "captionsAdded");
    out.chapters = JsonLists::records<AIChapter>(required(j, "chapters"), "chapters");
    out.title = requiredString(j, "title");
    out.summary = requiredString(j, "summary");
    out.description = requiredString(j, "description");
    out.tags = JsonLists::texts(required(j, "tags"), "tags");
    out.creditsUsed = requiredInteger(j, "creditsUsed");
    if (auto it = j.find("creditsLeft"); it != j.end() && !it->is_null()) out.creditsLeft = integer(*it, "creditsLeft");
    out.suggested = optionalTexts(j, "suggested");
    out.reviewNotes = optionalTexts(j, "reviewNotes");
    if (auto it = j.find("modeUsed"); it != j.end() && !it->is_null()) out.modeUsed = it->get<EditMode>();
    out.options = required(j, "options").get<AIEditOptions>();
    r = std::move(out);
}

}  // namespace vantrel
