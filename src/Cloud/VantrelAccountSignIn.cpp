// Browser sign-in: the user signs in on the service's page in the default
// browser while the account asks the service every 2 s, for up to 300 s,
// whether the sign-in for this run's one-time code has completed.
#include "Cloud/VantrelAccount.h"

#include "Cloud/HTTP.h"
#include "Cloud/ServiceAddress.h"
#include "Cloud/SignInCode.h"

namespace vantrel {
namespace {

constexpr double pollInterval = 2.0;
constexpr double signInLimit = 300.0;
// The service's tokens are good for an hour; this leaves a safety margin.
constexpr double signInTokenLifetime = 3300.0;

std::optional<std::string> stringMember(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

void VantrelAccount::signIn() {
    if (signingIn_) return;
    setSigningIn(true);
    setLastError(std::nullopt);

    const auto base = appURL();
    if (!base.url) {
        setSigningIn(false);
        setLastError(base.error);
        return;
    }
    const auto code = SignInCode::make();
    if (!code) {
        setSigningIn(false);
        setLastError(QStringLiteral("Couldn't start the sign-in. Try again."));
        return;
    }
    if (services_.openBrowser)
        services_.openBrowser(ServiceAddress::appending(*base.url, "cli-auth",
                                                        {{"code", QString::fromStdString(*code)}, {"client", "mac"}}));

    auto* task = new SignInTask(this);
    task->code = *code;
    task->deadline = services_.scheduler->now() + signInLimit;
    signInTask_ = task;
    pollAfterWait(task);
}

void VantrelAccount::cancelSignIn() {
    delete signInTask_.data();
    setSigningIn(false);
}

void VantrelAccount::pollAfterWait(SignInTask* task) {
    if (task != signInTask_) return;
    if (!(services_.scheduler->now() < task->deadline)) {
        endSignIn(task, true);
        return;
    }
    task->wait = services_.scheduler->after(pollInterval, [this, task] { poll(task); });
}

void VantrelAccount::poll(SignInTask* task) {
    if (task != signInTask_) return;
    const auto base = appURL();
    if (!base.url) return pollAfterWait(task);
    HTTP::Request request;
    request.url =
        ServiceAddress::appending(*base.url, "api/cli/session", {{"code", QString::fromStdString(task->code)}});
    request.timeout = 60;
    HTTP::send(request, task, [this, task](std::optional<HTTP::Response> response) {
        if (task != signInTask_) return;
        if (response && response->status == 200) {
            // No member says "pending" or "refused": an answer without the
            // session is simply not yet a sign-in.
            const Json answer = JsonRead::parseDocument(response->body.toStdString());
            if (answer.is_object()) {
                auto idToken = stringMember(answer, "idToken");
                auto refreshToken = stringMember(answer, "refreshToken");
                auto apiKey = stringMember(answer, "apiKey");
                auto uid = stringMember(answer, "uid");
                if (idToken && refreshToken && apiKey && uid) {
                    const double expiry = wallNow() - referenceDateOffset + signInTokenLifetime;
                    setStored(Stored{*idToken, *refreshToken, expiry, *apiKey, *uid, stringMember(answer, "email")});
                    saveSession();
                    endSignIn(task, false);
                    refreshCredits();
                    return;
                }
            }
        }
        pollAfterWait(task);
    });
}

void VantrelAccount::endSignIn(SignInTask* task, bool timedOut) {
    setSigningIn(false);
    if (timedOut) setLastError(QStringLiteral("Sign-in timed out. Try again."));
    signInTask_ = nullptr;
    task->deleteLater();
}

}  // namespace vantrel
