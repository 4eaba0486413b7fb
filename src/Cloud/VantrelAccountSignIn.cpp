// Browser sign-in: the user signs in on the service's page in the default
// browser while the account asks the service every 2 s, for up to 300 s,
// whether the sign-in for this run's one-time code has completed.
#include "Cloud/VantrelAccount.h"

#include "Cloud/HTTP.h"
#include "Cloud/ServiceAddress.h"
#include "Cloud/SignInCode.h"
#include "Model/Uuid.h"

#include <QtCore/QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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

QByteArray htmlEscaped(const QString& text) { return text.toHtmlEscaped().replace("'", "&#39;").toUtf8(); }

// The sign-in address carries the one-time code, and the poll needs nothing
// more to collect the session; a command line (the browser's, the opener's)
// is readable by every user of the computer. So the browser is handed a page
// that only this user can read, in the user's own runtime folder, which
// forwards to the address: only the page's path is in any command line.
std::optional<std::filesystem::path> writeForwardingPage(const QUrl& target) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return std::nullopt;
    const std::filesystem::path folder = runtime.toStdString();
    // The folder must be the user's own and closed to everybody else.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0)
        return std::nullopt;
    const auto page = folder / ("vantrel-sign-in-" + newUuidString() + ".html");
    const int fd = ::open(page.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    const QByteArray to = htmlEscaped(target.toString(QUrl::FullyEncoded));
    const QByteArray html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
        "<meta name=\"referrer\" content=\"no-referrer\">"
        "<meta http-equiv=\"refresh\" content=\"0; url=" +
        to + "\"><title>Vantrel sign-in</title></head>\n<body><p><a href=\"" + to +
        "\">Continue to sign in to Vantrel</a></p></body></html>\n";
    bool ok = ::fchmod(fd, 0600) == 0;
    for (qsizetype done = 0; ok && done < html.size();) {
        const ssize_t n = ::write(fd, html.constData() + done, size_t(html.size() - done));
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += n;
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(page.c_str());
        return std::nullopt;
    }
    return page;
}

}  // namespace

VantrelAccount::SignInTask::~SignInTask() {
    if (!page.empty()) ::unlink(page.c_str());
}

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
    const auto page = code ? writeForwardingPage(ServiceAddress::appending(
                                 *base.url, "cli-auth", {{"code", QString::fromStdString(*code)}, {"client", "mac"}}))
                           : std::nullopt;
    if (!page) {
        setSigningIn(false);
        setLastError(QStringLiteral("Couldn't start the sign-in. Try again."));
        return;
    }
    auto* task = new SignInTask(this);
    task->code = *code;
    task->page = *page;
    if (services_.openBrowser) services_.openBrowser(QUrl::fromLocalFile(QString::fromStdString(page->string())));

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
