// Handing out the ID token, and refreshing it at the token service when it
// has expired. One refresh runs at a time for the stored session; everyone
// who asks meanwhile waits for its answer.
#include "Cloud/VantrelAccount.h"

#include "Cloud/HTTP.h"
#include "Cloud/ServiceAddress.h"
#include "Platform/Core/SettingsStore.h"

#include <charconv>
#include <cmath>

namespace vantrel {
namespace {

// "expires_in" is a text holding seconds; anything else counts as an hour.
double lifetime(const Json& answer) {
    // This value stays in place when the member is absent, is not a string or fails the check
    // below.
    double seconds = 3600.0;
    auto it = answer.find("expires_in");
    if (it != answer.end() && it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        double parsed = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // The whole text has to be a finite number: "3600s" stops before its end, and "inf" parses
        // but is not finite, so both leave 3600.
        if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(parsed)) seconds = parsed;
    }
    return seconds;
}

}  // namespace

QUrl VantrelAccount::tokenURL(const std::string& apiKey) const {
    std::optional<QString> configured;
    if (services_.settings) configured = services_.settings->string(tokenURLKey);
    const auto checked = ServiceAddress::check(configured.value_or(builtInTokenURL), tokenURLKey);
    if (!checked.url) return {};
    QUrl url = *checked.url;
    // Percent-encoding keeps a "&" or "=" inside the key from being read as the start of another
    // query parameter.
    url.setQuery("key=" + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(apiKey))),
                 QUrl::TolerantMode);
    return url;
}

// Calls done at once when there is no session or the token is still good; otherwise the request is
// parked until the restore ends or joins a refresh. Callers must therefore cope with done running
// before this returns as well as later.
void VantrelAccount::idToken(bool forceRefresh, QObject* context, TokenDone done) {
    if (restoring_) {
        // The context may be destroyed before the restore ends; the guard then turns null and the
        // request is dropped.
        QPointer<QObject> guard(context);
        afterRestore_.push_back([this, forceRefresh, guard, done = std::move(done)] {
            if (guard) idToken(forceRefresh, guard, done);
        });
        return;
    }
    if (!stored_) {
        done(std::nullopt);
        return;
    }
    // idTokenExp counts from a different zero than wallNow(), so the offset is added before
    // comparing. A token that expires exactly now counts as expired.
    if (!forceRefresh && stored_->idTokenExp + referenceDateOffset > wallNow()) {
        done(stored_->idToken);
        return;
    }
    // A refresh begun under another generation belongs to an earlier session, so it is not joined;
    // a new one takes its place.
    if (refresh_ && refresh_->generation == generation_) {
        refresh_->waiters.push_back({context, std::move(done)});
        return;
    }
    refresh_ = std::make_shared<Refresh>(Refresh{generation_, {}});
    refresh_->waiters.push_back({context, std::move(done)});
    startRefresh(refresh_, *stored_);
}

void VantrelAccount::startRefresh(std::shared_ptr<Refresh> refresh, Stored copy) {
    HTTP::Request request;
    request.method = "POST";
    request.url = tokenURL(copy.apiKey);
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // Everything but letters and digits is percent-encoded.
    request.body = "grant_type=refresh_token&refresh_token=" +
                   QUrl::toPercentEncoding(QString::fromStdString(copy.refreshToken), {}, "-._~");
    request.timeout = 60;

    HTTP::send(request, this, [this, refresh, copy](std::optional<HTTP::Response> response) mutable {
        // A newer refresh may already have taken this place and must stay. Clearing our own before
        // answering lets a waiter that asks again start a new refresh.
        if (refresh_ == refresh) refresh_.reset();
        auto waiters = std::move(refresh->waiters);
        auto answer = [&](const std::optional<std::string>& token) {
            for (auto& waiter : waiters)
                if (waiter.context) waiter.done(token);
        };
        if (refresh->generation != generation_) {
            // Signed out or signed in again meanwhile: this answer belongs to
            // a session that is gone. Ask again about the one stored now.
            for (auto& waiter : waiters)
                if (waiter.context) idToken(false, waiter.context, waiter.done);
            return;
        }
        // Without an answer the session is kept and the waiters get the old token, even if it has
        // expired.
        if (!response) return answer(copy.idToken);
        // These statuses end the session. Others, such as 500, go on to the body check and,
        // without both tokens, give back the old token.
        if (response->status == 400 || response->status == 401 || response->status == 403) {
            signOut();
            return answer(std::nullopt);
        }
        const Json json = JsonRead::parseDocument(response->body.toStdString());
        if (!json.is_object()) return answer(copy.idToken);
        auto idToken = json.find("id_token");
        auto refreshToken = json.find("refresh_token");
        if (idToken == json.end() || !idToken->is_string() || refreshToken == json.end() || !refreshToken->is_string())
            return answer(copy.idToken);
        copy.idToken = idToken->get<std::string>();
        copy.refreshToken = refreshToken->get<std::string>();
        // Expiry is set 60 s early, so a lifetime of 3600 s is stored as 3540 s from now,
        // converted back to the zero idTokenExp uses.
        copy.idTokenExp = wallNow() - referenceDateOffset + (lifetime(json) - 60.0);
        setStored(copy);
        saveSession();
        answer(copy.idToken);
    });
}

}  // namespace vantrel
