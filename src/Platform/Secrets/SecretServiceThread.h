#pragma once
// The one thread that talks to the Secret Service. libsecret keeps a shared
// connection bound to the main context of the thread that made it, so every
// call goes through this thread's own GLib main loop, one at a time, each with
// a GCancellable and a time limit.
#include <functional>
#include <optional>
#include <string>

namespace vantrel::SecretServiceThread {

struct Outcome {
    bool ok = false;                   // false: error, refusal or time limit
    std::optional<std::string> value;  // lookups: the secret text when found
};
using Reply = std::function<void(Outcome)>;  // called on the secrets thread

void lookup(std::string service, std::string account, double timeLimit, Reply reply);
// Clears the matching items, then stores one with `secret`.
void replace(std::string service, std::string account, std::string secret, double timeLimit, Reply reply);
void clear(std::string service, std::string account, double timeLimit, Reply reply);

}  // namespace vantrel::SecretServiceThread
