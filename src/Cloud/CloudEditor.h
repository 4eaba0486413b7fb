#pragma once
// The request layer of the cloud AI edit: each step of the service's job
// interface is one signed POST whose answer becomes either a JSON object or
// one Failure. There is no retry at any level and no state between calls.
#include "AI/AIEditCloud.h"
#include "Cloud/AICredits.h"

#include <QtCore/QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace vantrel {

class VantrelAccount;

namespace CloudEditor {

// What every cloud step reports when it fails.
struct Failure {
    enum class Kind { noCredits, server, signIn };
    Kind kind = Kind::server;
    int64_t needed = 0;                // noCredits: credits the edit needs
    std::optional<AICredits> balance;  // noCredits: the balance sent with the refusal
    std::string message;               // server: the text shown, unchanged

    static Failure noCredits(int64_t needed, std::optional<AICredits> balance);
    static Failure server(std::string message);
    static Failure signIn();

    // The text shown to the user.
    std::string errorDescription() const;
    bool operator==(const Failure&) const = default;
};

// A started cloud AI edit job; every later step receives it.
struct Job {
    std::string id;  // sent as "jobId" with every later step
    int64_t creditsUsed{};
    std::optional<AICredits> balance;  // the balance after the job started
    bool operator==(const Job&) const = default;
};

// A failure thrown by the blocking steps; what() is the text shown.
class Error : public std::runtime_error {
public:
    explicit Error(Failure f) : std::runtime_error(f.errorDescription()), failure(std::move(f)) {}
    Failure failure;
};

using Result = std::variant<Json, Failure>;
using Done = std::function<void(Result)>;

inline constexpr const char* unreachableMessage = "Couldn't reach Vantrel. Check your connection and try again.";

// Posts `body` to the job step `path` ("start", "listen", "watch", "plan")
// with `account`'s ID token and a time limit of `timeout` seconds. `done`
// runs later on `context`'s thread, never once `context` is destroyed.
void call(VantrelAccount& account, const std::string& path, const Json& body, double timeout, QObject* context,
          Done done);

// The balance in an answer's "balance" member, or none when absent or unreadable.
std::optional<AICredits> credits(const Json& answer);

inline constexpr const char* startFailedMessage = "Couldn't start the edit. Try again.";
inline constexpr const char* audioUnreadableMessage = "Couldn't read the recording's audio.";

// The job a "start" answer describes: "jobId" must be a text; "creditsUsed"
// is 1 unless a whole number; the balance is read when present. Throws Error
// (startFailedMessage) without a text "jobId".
Job startedJob(const Json& answer);

// The "lines" of a "listen" answer. Throws Error with the plan's texts: one
// for a member that is missing or neither a list nor an object, one for a
// member that does not read as heard lines.
std::vector<HeardLine> heardLines(const Json& answer);

}  // namespace CloudEditor
}  // namespace vantrel
