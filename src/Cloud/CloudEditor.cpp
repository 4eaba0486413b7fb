/*
 * Turns one job step into an HTTP POST and its answer into a Result. Control runs from call
 * through the account's token request to HTTP::send, whose response judge sorts by status;
 * failures found before the request goes out reach the caller through later instead. The members
 * of a 200 answer are not checked on this path, so startedJob and heardLines do that afterwards
 * and throw Error where they don't fit.
 */
#include "Cloud/CloudEditor.h"

#include "Cloud/HTTP.h"
#include "Cloud/ServiceAddress.h"
#include "Cloud/VantrelAccount.h"

#include <QtCore/QPointer>

namespace vantrel::CloudEditor {

Failure Failure::noCredits(int64_t needed, std::optional<AICredits> balance) {
    return Failure{Kind::noCredits, needed, balance, {}};
}
Failure Failure::server(std::string message) { return Failure{Kind::server, 0, std::nullopt, std::move(message)}; }
Failure Failure::signIn() { return Failure{Kind::signIn, 0, std::nullopt, {}}; }

std::string Failure::errorDescription() const {
    switch (kind) {
        case Kind::noCredits:
            return "You're out of AI credits (this edit needs " + std::to_string(needed) +
                   "). Get more to keep editing, or run the free quick clean.";
        case Kind::server: return message;
        case Kind::signIn: return "Sign in to Vantrel to use AI Edit.";
    }
    return message;
}

std::optional<AICredits> credits(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    auto it = answer.find("balance");
    if (it == answer.end()) return std::nullopt;
    return AICredits::decode(*it);
}

Job startedJob(const Json& answer) {
    const auto id = answer.is_object() ? answer.find("jobId") : answer.end();
    if (!answer.is_object() || id == answer.end() || !id->is_string()) throw Error(Failure::server(startFailedMessage));
    Job job{id->get<std::string>(), 1, credits(answer)};
    if (auto used = answer.find("creditsUsed"); used != answer.end()) {
        // The job already has its id here, so an unreadable count keeps the default 1 instead of
        // throwing the job away.
        try {
            job.creditsUsed = JsonRead::integer(*used, "creditsUsed");
        } catch (const DecodeError&) {}
    }
    return job;
}

std::vector<HeardLine> heardLines(const Json& answer) {
    const auto member = answer.is_object() ? answer.find("lines") : answer.end();
    // An object passes this test only to be refused inside the try, which gives it the other
    // message: "lines": null ends here, "lines": {} there.
    if (!answer.is_object() || member == answer.end() || !(member->is_array() || member->is_object()))
        throw Error(Failure::server(ServerPlan::nothingUsableMessage));
    try {
        if (!member->is_array()) throw DecodeError("\"lines\" is not a list");
        std::vector<HeardLine> lines;
        lines.reserve(member->size());
        // One line that does not read discards the whole list.
        for (const auto& line : *member) lines.push_back(line.get<HeardLine>());
        return lines;
    } catch (const std::exception&) {
        throw Error(Failure::server(ServerPlan::unreadableMessage));
    }
}

namespace {

// The answer of one step, judged by its status after its body was read.
Result judge(const HTTP::Response& response) {
    Json answer = JsonRead::parseDocument(response.body.toStdString());
    // From here on the answer is an object, so a 200 with the body [] comes out as {} and
    // startedJob refuses it for its missing id.
    if (!answer.is_object()) answer = Json::object();
    switch (response.status) {
        case 402: {
            // Stays 1 when the member is missing or no whole number, so the refusal still names a
            // need.
            int64_t needed = 1;
            if (auto it = answer.find("needed"); it != answer.end()) {
                try {
                    needed = JsonRead::integer(*it, "needed");
                } catch (const DecodeError&) {}
            }
            return Failure::noCredits(needed, credits(answer));
        }
        case 401: return Failure::signIn();
        case 200: return answer;
        default: break;
    }
    // For the remaining statuses the service's own text wins; a 503 without one reads "AI Edit
    // failed (503). Try again."
    if (auto it = answer.find("error"); it != answer.end() && it->is_string())
        return Failure::server(it->get<std::string>());
    return Failure::server("AI Edit failed (" + std::to_string(response.status) + "). Try again.");
}

// Queued even when already on the context's thread, so done never runs inside the caller's own
// call; Qt drops the event if the context is destroyed first.
void later(QObject* context, Done done, Result result) {
    QMetaObject::invokeMethod(
        context, [done = std::move(done), result = std::move(result)] { done(result); }, Qt::QueuedConnection);
}

}  // namespace

void call(VantrelAccount& account, const std::string& path, const Json& body, double timeout, QObject* context,
          Done done) {
    const auto base = VantrelAccount::appURL();
    if (!base.url) return later(context, std::move(done), Failure::server(base.error.toStdString()));
    QByteArray payload;
    // dump() throws on text that is not valid UTF-8.
    try {
        payload = QByteArray::fromStdString(body.dump());
    } catch (const Json::exception&) {
        return later(context, std::move(done),
                     Failure::server("AI Edit failed (the request could not be written). Try again."));
    }
    const QUrl url = ServiceAddress::appending(*base.url, QString::fromStdString("api/ai/v2/" + path));
    QPointer<QObject> guard(context);
    account.idToken(false, context, [guard, url, payload, timeout, done](std::optional<std::string> token) {
        if (!guard) return;
        if (!token) return later(guard, done, Failure::signIn());
        HTTP::Request request;
        request.method = "POST";
        request.url = url;
        request.timeout = timeout;
        request.headers = {{"Authorization", "Bearer " + QByteArray::fromStdString(*token)},
                           {"Content-Type", "application/json"}};
        request.body = payload;
        HTTP::send(request, guard, [done](std::optional<HTTP::Response> response) {
            // Without a response there is no status to judge; an answer with an error status still
            // goes through judge.
            if (!response) return done(Failure::server(unreachableMessage));
            done(judge(*response));
        });
    });
}

}  // namespace vantrel::CloudEditor
