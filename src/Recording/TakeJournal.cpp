/*
 * Keeps a take's journal, a file of JSON lines in the take's folder. A running take creates it
 * with a first record and appends through one open descriptor, while later notes about parts and
 * joins open the file anew for a single record. Reading passes the bytes through the capture
 * program's output reader and picks the journal's own records out of the same lines. Writers begin
 * a fresh line after a torn one and the reader skips records it cannot use, so an interrupted
 * write costs little.
 */
#include "Recording/TakeJournal.h"

#include "Model/JsonFile.h"
#include "Model/VantrelMeta.h"
#include "Platform/Base/AtomicFile.h"
#include "Recorder/CaptureOutputReader.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// Holds the record's kind, and tells the journal's own records from the capture program's lines.
constexpr const char* kKey = "journal";

// A pid is given out again once its process has ended, so the start and boot values are stored
// with it.
Json identityJson(const ProcessIdentity& p) { return Json{{"pid", p.pid}, {"started", p.started}, {"boot", p.boot}}; }

// All three fields must be there with the right type, else nothing is returned: a partial identity
// could match the wrong process.
std::optional<ProcessIdentity> identityFrom(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_object()) return std::nullopt;
    const Json& v = *it;
    auto pid = v.find("pid"), started = v.find("started"), boot = v.find("boot");
    if (pid == v.end() || !pid->is_number_integer() || started == v.end() || !started->is_number_unsigned() ||
        boot == v.end() || !boot->is_string())
        return std::nullopt;
    const long long id = pid->get<long long>();
    // Checked before the narrowing to int, which 2147483648 would not survive. Zero and negative
    // numbers do not name a single process.
    if (id <= 0 || id > 0x7fffffff) return std::nullopt;
    return ProcessIdentity{int(id), started->get<uint64_t>(), boot->get<std::string>()};
}

// Appends one record to the journal in `folder`, which another process (or
// this one's running take) may be writing too.
bool appendRecord(const fs::path& folder, const Json& record) {
    const fs::path file = folder / TakeJournal::fileName;
    // Reading is needed for the look at the last byte. Without O_CREAT a folder that has no
    // journal makes this fail and does not gain one.
    const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    // A journal cut off inside a line gets the record on a line of its own.
    char last = '\n';
    // An empty file keeps `last` as a newline and gets no blank line. A file that ends in `{"jour`
    // gets a newline first, then the record.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size > 0 && ::pread(fd, &last, 1, size - 1) != 1) last = '\n';
    std::string text = last == '\n' ? "" : "\n";
    text += JsonFile::text(record) + "\n";
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        rest.remove_prefix(size_t(n));
    }
    ::close(fd);
    // True only when every byte was written; a record cut short here is closed off by the next
    // one's leading newline.
    return rest.empty();
}

// Reads the journal through the capture program's own reader; the journal's
// records are picked out on the way.
class Reading {
public:
    // Both handlers capture `this`, so a Reading must stay where it was made and not be copied or
    // moved.
    Reading() {
        reader_.onEvent = [this](const RecorderEvent& e) {
            if (auto* s = std::get_if<RecorderEvents::Started>(&e)) contents_.hostT0 = s->hostT0;
        };
        reader_.onLine = [this](std::string_view line) { record(line); };
    }

    void consume(std::string_view bytes) { reader_.consume(bytes); }

    // Moves the contents out, so it is called once, after the last bytes.
    TakeJournal::Contents finish() {
        contents_.collected = reader_.collected();
        return std::move(contents_);
    }

private:
    // A later valid record of the same kind replaces the earlier values, except that join tries
    // pile up in file order, which leaves the latest at the back.
    void record(std::string_view line) {
        // A cheap search that spares most lines a parse. The word may also occur inside a value,
        // so the key itself is looked up below.
        if (line.find(kKey) == std::string_view::npos) return;  // a capture program's line
        const Json j = JsonRead::parseDocument(line);
        if (!j.is_object()) return;
        auto kind = j.find(kKey);
        if (kind == j.end() || !kind->is_string()) return;
        try {
            const std::string& k = kind->get_ref<const std::string&>();
            if (k == "take") {
                auto video = JsonRead::optionalString(j, "video");
                // The name was read from disk, so it counts only when isPlainFileName accepts it;
                // otherwise `video` stays unset or as it was.
                if (video && isPlainFileName(*video)) contents_.video = *video;
                contents_.app = identityFrom(j, "app");
            } else if (k == "recorder") {
                contents_.recorder = identityFrom(j, "process");
            } else if (k == "parts") {
                auto count = JsonRead::optionalNumber(j, "count");
                // The range is checked on the double, since converting one that does not fit an
                // int is undefined.
                if (count && *count >= 1 && *count <= 1e6) contents_.parts = int(*count);
            } else if (k == "join") {
                auto parts = JsonRead::optionalNumber(j, "parts");
                auto joined = JsonRead::optionalNumber(j, "joined");
                auto files = JsonRead::optionalString(j, "files");
                // Three parts with none joined is a valid try; three parts with four joined is
                // not. Written as negated ranges, the tests refuse a NaN as well.
                if (!parts || !joined || !files || !(*parts >= 1 && *parts <= 1e6) ||
                    !(*joined >= 0 && *joined <= *parts))
                    return;
                contents_.joins.push_back(TakeJournal::JoinAttempt{
                    int(*parts), int(*joined), JsonRead::optionalString(j, "reason").value_or(""), *files});
            } else if (k == "webcam") {
                // Read whole before any of it counts.
                auto first = JsonRead::optionalNumber(j, "firstHostTime");
                auto started = JsonRead::optionalNumber(j, "startedAt");
                auto capture = JsonRead::optionalNumber(j, "captureStartedAt");
                // A number the record lacks becomes nothing, so values of two webcam records are
                // never mixed.
                contents_.webcamFirstHostTime = first;
                contents_.webcamStartedAt = started;
                contents_.captureStartedAt = capture;
            }
        } catch (const DecodeError&) {
            // A record that does not read costs itself only.
        }
    }

    CaptureOutputReader reader_;
    TakeJournal::Contents contents_;
};

}  // namespace

std::unique_ptr<TakeJournal> TakeJournal::create(const fs::path& folder, const std::string& video, std::string* error) {
    std::unique_ptr<TakeJournal> journal(new TakeJournal());
    journal->file_ = folder / fileName;
    const Json first{{kKey, "take"}, {"version", 1}, {"video", video}, {"app", identityJson(ProcessIdentity::self())}};
    // Written atomically, so that a journal, once it can be seen, has its whole first record.
    // Appending starts only after that.
    if (!tryWriteFileAtomically(journal->file_, JsonFile::text(first) + "\n", error)) return nullptr;
    journal->fd_ = ::open(journal->file_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (journal->fd_ < 0) {
        if (error) *error = "cannot open " + journal->file_.string();
        // The file was already written; it is removed so that a failed create leaves no journal
        // behind.
        std::error_code ec;
        fs::remove(journal->file_, ec);
        return nullptr;
    }
    return journal;
}

// Closes the descriptor but leaves the file, for a later launch to read; remove() is what deletes
// it.
TakeJournal::~TakeJournal() {
    if (fd_ >= 0) ::close(fd_);
}

// `line` comes without its newline. Failures are not reported, and after remove() this does
// nothing.
void TakeJournal::append(std::string_view line) {
    if (fd_ < 0) return;
    // One write per line; after a write that stopped inside a line the next
    // one starts on a line of its own, so only the torn line is lost.
    std::string text;
    text.reserve(line.size() + 2);
    if (torn_) text += '\n';
    text.append(line);
    text += '\n';
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Bytes that went out before the failure leave a torn line. If none did, the end of
            // the file is unchanged and so is `torn_`: of 40 bytes, 10 written set it, 0 written
            // keep it.
            torn_ = rest.size() != text.size() || torn_;
            return;
        }
        rest.remove_prefix(size_t(n));
    }
    torn_ = false;
}

void TakeJournal::noteRecorder(const ProcessIdentity& recorder) {
    append(JsonFile::text(Json{{kKey, "recorder"}, {"process", identityJson(recorder)}}));
}

void TakeJournal::noteWebcam(std::optional<double> firstHostTime, std::optional<double> startedAt,
                             std::optional<double> captureStartedAt) {
    Json j{{kKey, "webcam"}};
    if (firstHostTime) j["firstHostTime"] = *firstHostTime;
    if (startedAt) j["startedAt"] = *startedAt;
    if (captureStartedAt) j["captureStartedAt"] = *captureStartedAt;
    // JSON has no infinity or NaN, so a record holding one is dropped whole.
    if (!JsonRead::allNumbersFinite(j)) return;
    append(JsonFile::text(j));
}

// Needs no open TakeJournal, as joining may happen in a later launch than the take.
bool TakeJournal::noteParts(const fs::path& folder, int parts) {
    return appendRecord(folder, Json{{kKey, "parts"}, {"count", parts}});
}

// `files` is what later tries are compared by: joinLeftParts counts the latest records with the
// same text and stops trying at three.
bool TakeJournal::noteJoin(const fs::path& folder, const JoinAttempt& attempt) {
    Json j{{kKey, "join"}, {"parts", attempt.parts}, {"joined", attempt.joined}, {"files", attempt.files}};
    if (!attempt.reason.empty()) j["reason"] = attempt.reason;
    return appendRecord(folder, j);
}

void TakeJournal::remove() {
    if (fd_ >= 0) ::close(fd_);
    // Makes later appends do nothing and keeps the destructor from closing a number that may by
    // then belong to another file.
    fd_ = -1;
    std::error_code ec;
    fs::remove(file_, ec);
}

TakeJournal::Contents TakeJournal::parse(std::string_view bytes) {
    Reading reading;
    reading.consume(bytes);
    return reading.finish();
}

// Nothing means the file could not be read. A readable journal without a usable record still gives
// contents, with those fields unset.
std::optional<TakeJournal::Contents> TakeJournal::read(const fs::path& folder, std::string* error) {
    const fs::path file = folder / fileName;
    std::error_code ec;
    // Never a pipe or a device: reading one could wait for ever.
    if (!fs::is_regular_file(file, ec)) {
        if (error) *error = "no journal in " + folder.string();
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + file.string();
        return std::nullopt;
    }
    Reading reading;
    std::string chunk(64 * 1024, '\0');
    while (in) {
        in.read(chunk.data(), std::streamsize(chunk.size()));
        // The last read usually comes up short and ends the loop, but its bytes still count:
        // 100,000 bytes come as 65,536 and then 34,464.
        const std::streamsize n = in.gcount();
        if (n <= 0) break;
        reading.consume(std::string_view(chunk.data(), size_t(n)));
    }
    // Reaching the end is normal; only a real read error sets this, and what was read until then
    // is discarded.
    if (in.bad()) {
        if (error) *error = "cannot read " + file.string();
        return std::nullopt;
    }
    return reading.finish();
}

}  // namespace vantrel
