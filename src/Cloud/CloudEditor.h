#pragma once
// The request layer of the cloud AI edit: each step of the service's job
// interface is one signed POST whose answer becomes either a JSON object or
// one Failure. There is no retry at any level and no state between calls.
#include "Cloud/AICredits.h"

#include <QtCore/QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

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

}  // namespace CloudEditor
}  // namespace vantrel
