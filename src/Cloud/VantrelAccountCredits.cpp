// The credit balance and pack offer the service reports, what an edit costs,
// and the pages where more credits are bought.
#include "Cloud/VantrelAccount.h"

#include "Cloud/HTTP.h"
#include "Cloud/ServiceAddress.h"

#include <cmath>
#include <limits>

namespace vantrel {
namespace {

std::optional<int64_t> wholeNumber(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    try {
        return JsonRead::integer(*it, key);
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

}  // namespace

void VantrelAccount::refreshCredits(std::function<void()> done) {
    auto finished = [done] {
        if (done) done();
    };
    idToken(false, this, [this, finished](std::optional<std::string> token) {
        const auto base = appURL();
        if (!token || !base.url || !stored_) return finished();
        HTTP::Request request;
        request.url = ServiceAddress::appending(*base.url, "api/ai/credits");
        request.headers = {{"Authorization", "Bearer " + QByteArray::fromStdString(*token)}};
        request.timeout = 60;
        const std::string askedFor = stored_->uid;
        HTTP::send(request, this, [this, finished, askedFor](std::optional<HTTP::Response> response) {
            // A balance that arrives after sign-out (or for another user)
            // belongs to nobody shown here.
            const bool sameUser = stored_ && stored_->uid == askedFor;
            if (sameUser && response && response->status == 200) {
                const Json answer = JsonRead::parseDocument(response->body.toStdString());
                if (answer.is_object()) applyCreditsAnswer(answer);
            }
            finished();
        });
    });
}

void VantrelAccount::applyCreditsAnswer(const Json& answer) {
    if (auto balance = answer.find("balance"); balance != answer.end()) setCredits(AICredits::decode(*balance));
    auto product = answer.find("packProductId");
    setPackProductID(product != answer.end() && product->is_string()
                         ? std::optional(QString::fromStdString(product->get<std::string>()))
                         : std::nullopt);
    if (auto pack = wholeNumber(answer, "packCredits")) setPackCredits(*pack);
    // Zero or fewer seconds per credit would make every cost meaningless.
    if (auto seconds = wholeNumber(answer, "secondsPerCredit"); seconds && *seconds > 0) setSecondsPerCredit(*seconds);
}

int64_t VantrelAccount::creditsFor(double duration) const {
    const double d = duration > 1.0 ? duration : 1.0;  // also when it is not a number
    const double n = std::ceil(d / double(secondsPerCredit_));
    if (!(n < 9.0e18)) return std::numeric_limits<int64_t>::max();
    return std::max<int64_t>(1, int64_t(n));
}

void VantrelAccount::buyCredits() {
    const auto base = appURL();
    if (!base.url || !services_.openBrowser) return;
    if (uid_ && packProductID_) {
        services_.openBrowser(ServiceAddress::appending(
            *base.url, "api/checkout", {{"productId", *packProductID_}, {"metadata_firebaseUid", *uid_}}));
        return;
    }
    services_.openBrowser(ServiceAddress::appending(*base.url, "pricing"));
}

}  // namespace vantrel
