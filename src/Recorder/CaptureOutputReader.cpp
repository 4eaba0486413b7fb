/*
 * Cuts a byte stream into lines and parses them as JSON objects whose "t" value selects what
 * happens. Bytes enter through consume, which joins lines split across chunks and passes them by
 * way of take to onLine and then handleLine. Cursor, click, zoom, key and scroll data gathers in
 * collected_, while events leave through deliver. A "stopped" line closes the reader for good, and
 * an "error" line is stored for the owner to ask for and raises no event.
 */
#include "Recorder/CaptureOutputReader.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace vantrel {

namespace {

using nlohmann::json;

// The pointer leads into j and is valid only while j lives unchanged.
const json* field(const json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

std::optional<double> number(const json& j, const char* key) {
    // The type is checked first because get would throw on a mismatch; a missing or mistyped value
    // becomes nullopt.
    const json* v = field(j, key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<std::string> text(const json& j, const char* key) {
    const json* v = field(j, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

// A whole number that fits an int; sizes beyond that are not sizes.
std::optional<int> integer(const json& j, const char* key) {
    const json* v = field(j, key);
    if (!v || !v->is_number_integer()) return std::nullopt;
    // The parser stores non-negative whole numbers as unsigned. Checking them in that type keeps a
    // huge value from wrapping to a negative one: 3000000000 exceeds 2147483647 and gives nothing.
    if (v->is_number_unsigned()) {
        auto u = v->get<unsigned long long>();
        if (u > unsigned(std::numeric_limits<int>::max())) return std::nullopt;
        return int(u);
    }
    auto i = v->get<long long>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
    return int(i);
}

}  // namespace

void CaptureOutputReader::consume(std::string_view chunk) {
    while (!chunk.empty() && !sawStopped_) {
        const size_t lf = chunk.find('\n');
        if (skippingLongLine_) {
            // Still inside the overlong line: the whole chunk belongs to it and is dropped.
            if (lf == std::string_view::npos) return;
            skippingLongLine_ = false;
            chunk.remove_prefix(lf + 1);
            continue;
        }
        if (lf == std::string_view::npos) {
            buffer_.append(chunk);
            if (buffer_.size() > maxLineLength) {
                buffer_.clear();
                skippingLongLine_ = true;
            }
            return;
        }
        // A line that lies whole within the chunk is handled in place, without a copy.
        if (buffer_.empty()) {
            // However the bytes were split, an overlong line is never a line.
            if (lf <= maxLineLength) take(chunk.substr(0, lf));
        } else {
            buffer_.append(chunk.substr(0, lf));
            // The buffer is emptied before the callbacks run, so pendingBytes no longer counts
            // this line. A moved-from string has unspecified content, hence the explicit clear.
            std::string line = std::move(buffer_);
            buffer_.clear();
            if (line.size() <= maxLineLength) take(line);
        }
        chunk.remove_prefix(lf + 1);
    }
    // A direct handleLine call can end the take while part of a line is still waiting here.
    if (sawStopped_) buffer_.clear();
}

void CaptureOutputReader::handleLine(std::string_view line) {
    if (sawStopped_) return;
    // With exceptions off, malformed text yields a discarded value, which is no object and is
    // ignored below.
    const json j = json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) return;
    const auto type = text(j, "t");
    if (!type) return;
    const std::string& t = *type;

    if (t == "started") {
        deliver(RecorderEvents::Started{number(j, "t0")});
    } else if (t == "m") {
        auto time = number(j, "time"), x = number(j, "x"), y = number(j, "y");
        // Checked before anything is stored, so the two click lists below grow together and their
        // indices keep matching.
        if (!time || !x || !y) return;
        collected_.cursorPositions.push_back(CursorSample{*time, *x, *y, text(j, "cursor")});
    } else if (t == "c") {
        auto time = number(j, "time"), x = number(j, "x"), y = number(j, "y");
        if (!time || !x || !y) return;
        collected_.clickTimestamps.push_back(*time);
        collected_.clickPositions.push_back(ClickPoint{*x, *y});
        deliver(RecorderEvents::Progress{int(collected_.clickTimestamps.size())});
    } else if (t == "z") {
        auto time = number(j, "time");
        if (!time) return;
        collected_.zoomTimestamps.push_back(*time);
        deliver(RecorderEvents::ZoomMarked{int(collected_.zoomTimestamps.size())});
    } else if (t == "k" || t == "s") {
        auto time = number(j, "time");
        if (!time) return;
        (t == "k" ? collected_.keyTimestamps : collected_.scrollTimestamps).push_back(*time);
    } else if (t == "p" || t == "r") {
        deliver(RecorderEvents::PausedChanged{t == "p"});
    } else if (t == "warn") {
        if (auto msg = text(j, "msg")) deliver(RecorderEvents::Warn{*msg});
    } else if (t == "stopping") {
        deliver(RecorderEvents::Stopping{});
    } else if (t == "stopped") {
        // Set before the event goes out, so a callback already sees the reader as stopped.
        sawStopped_ = true;
        // Works on a copy: duration and size reach the event's result, while collected() keeps
        // their defaults.
        RecorderResult result = collected_;
        result.duration = number(j, "duration").value_or(0);
        result.width = integer(j, "width").value_or(0);
        result.height = integer(j, "height").value_or(0);
        deliver(RecorderEvents::Stopped{std::move(result)});
    } else if (t == "error") {
        // A later error replaces an earlier one. The fallback keeps the message from being empty
        // when "msg" is missing, which would read as no error.
        errorMessage_ = text(j, "msg").value_or("unknown recorder error");
    }
}

}  // namespace vantrel
