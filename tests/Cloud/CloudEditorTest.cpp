// The request layer: how every answer of the service becomes a JSON object or
// one failure, and which addresses it talks to at all.
#include "Cloud/CloudEditor.h"
#include "Cloud/CloudTestSupport.h"
#include "Cloud/HTTP.h"
#include "Cloud/ServiceAddress.h"

using namespace vantrel;
using namespace vantrel::test;
using Failure = CloudEditor::Failure;
using Reply = FakeWebService::Reply;

namespace {

class CloudEditorTest : public CloudTest {
protected:
    CloudEditor::Result call(VantrelAccount& account, const Json& body = Json{{"durationSeconds", 12.5}},
                             double timeout = 300) {
        std::optional<CloudEditor::Result> result;
        QObject context;
        CloudEditor::call(account, "start", body, timeout, &context,
                          [&](CloudEditor::Result r) { result = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(Failure::server("no answer"));
    }
};

const AICredits someBalance{5, 2, 1, 3};

Reply brokenGzip() {
    Reply r = Reply::json(200, "{\"jobId\":\"job-1\"} is not gzip");
    r.extraHeaders = "Content-Encoding: gzip\r\n";
    return r;
}

// A good answer sent in `pieces` parts `gapMs` apart.
Reply slow(int pieces, int gapMs) {
    Reply r = Reply::json(200, "{\"jobId\":\"job-slow\",\"creditsUsed\":1,\"pad\":\"" + QByteArray(600, 'x') + "\"}");
    r.pieces = pieces;
    r.pieceGapMs = gapMs;
    return r;
}

}  // namespace

TEST_F(CloudEditorTest, StatusesBecomeAnswersOrFailures) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        CloudEditor::Result expected;
    };
    const std::vector<Case> cases = {
        {"402 with needed and balance", 402,
         R"({"needed":3,"balance":{"monthlyLimit":5,"monthlyLeft":2,"bonus":1,"total":3}})",
         Failure::noCredits(3, someBalance)},
        {"402 without needed", 402, "{}", Failure::noCredits(1, std::nullopt)},
        {"402 with needed as text", 402, R"({"needed":"3"})", Failure::noCredits(1, std::nullopt)},
        {"402 with a fractional needed", 402, R"({"needed":2.5})", Failure::noCredits(1, std::nullopt)},
        {"402 with a null balance", 402, R"({"needed":4,"balance":null})", Failure::noCredits(4, std::nullopt)},
        {"401", 401, R"({"error":"expired"})", Failure::signIn()},
        {"200 empty", 200, "", Json::object()},
        {"200 array", 200, "[1,2]", Json::object()},
        {"200 object", 200, R"({"jobId":"job-7","creditsUsed":2})", Json{{"jobId", "job-7"}, {"creditsUsed", 2}}},
        {"201", 201, "{}", Failure::server("AI Edit failed (201). Try again.")},
        {"204", 204, "", Failure::server("AI Edit failed (204). Try again.")},
        {"500 with a message", 500, R"({"error":"The planner is busy."})", Failure::server("The planner is busy.")},
        {"500 with HTML", 500, "<html><body>Bad gateway</body></html>",
         Failure::server("AI Edit failed (500). Try again.")},
        {"500 with a non-text error", 500, R"({"error":{"code":9}})",
         Failure::server("AI Edit failed (500). Try again.")},
    };
    auto account = signedIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        web_.on("api/ai/v2/start", Reply::json(c.status, c.body));
        EXPECT_EQ(call(*account), c.expected);
        EXPECT_TRUE(account->isSignedIn());  // even a 401 signs nobody out
    }

    const auto sent = web_.requestsTo("api/ai/v2/start");
    ASSERT_EQ(sent.size(), cases.size());  // one request per call, no retry
    const auto& first = sent.front();
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.bearer, FakeWebService::fingerprint("id-token-1"));
    EXPECT_EQ(first.headers.at("content-type"), "application/json");
    EXPECT_EQ(Json::parse(first.body.toStdString()), (Json{{"durationSeconds", 12.5}}));
    EXPECT_EQ(web_.count(tokenPath), 0);
}

TEST_F(CloudEditorTest, FailureTexts) {
    EXPECT_EQ(Failure::noCredits(3, someBalance).errorDescription(),
              "You're out of AI credits (this edit needs 3). Get more to keep editing, or run the free quick clean.");
    EXPECT_EQ(Failure::signIn().errorDescription(), "Sign in to Vantrel to use AI Edit.");
    EXPECT_EQ(Failure::server("As sent.").errorDescription(), "As sent.");
}

TEST_F(CloudEditorTest, NoUsableAnswerMeansUnreachable) {
    struct Case {
        const char* name;
        Reply reply;
        double timeout;
    };
    const std::vector<Case> cases = {
        {"dropped connection", Reply::withMode(Reply::Mode::drop), 300},
        {"silent server past the time limit", Reply::withMode(Reply::Mode::silent), 0.3},
        {"oversized body", Reply::json(200, "{\"pad\":\"" + QByteArray(HTTP::maxBodyBytes + 16, 'x') + "\"}"), 300},
        {"a compressed body that does not decompress", brokenGzip(), 300},
        {"an answer that stops moving", slow(2, 2000), 0.5},
    };
    auto account = signedIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        web_.on("api/ai/v2/start", c.reply);
        const auto result = call(*account, Json{{"durationSeconds", 1}}, c.timeout);
        ASSERT_TRUE(std::holds_alternative<Failure>(result));  // never an 8 MB print-out
        EXPECT_EQ(std::get<Failure>(result), Failure::server(CloudEditor::unreachableMessage));
    }
}

// The time limit is one without progress: an answer that keeps coming
// arrives, however long it takes in all.
TEST_F(CloudEditorTest, ASlowAnswerThatKeepsMovingArrives) {
    auto account = signedIn();
    web_.on("api/ai/v2/start", slow(6, 300));
    const auto result = call(*account, Json{{"durationSeconds", 1}}, 1.0);
    ASSERT_TRUE(std::holds_alternative<Json>(result));
    EXPECT_EQ(std::get<Json>(result)["jobId"], "job-slow");
}

TEST_F(CloudEditorTest, SignedOutSendsNothing) {
    auto account = makeAccount();
    EXPECT_EQ(call(*account), CloudEditor::Result(Failure::signIn()));
    EXPECT_TRUE(web_.log().empty());
}

TEST_F(CloudEditorTest, UnsafeServiceAddressIsRefusedBeforeAnything) {
    auto account = signedIn();
    ::setenv("VANTREL_APP_URL", "http://example.invalid/", 1);
    const auto result = call(*account);
    ASSERT_TRUE(std::holds_alternative<Failure>(result));
    EXPECT_EQ(std::get<Failure>(result).errorDescription(),
              "VANTREL_APP_URL must be an https address (plain http only to this computer).");
    EXPECT_TRUE(web_.log().empty());
}

TEST_F(CloudEditorTest, BaseAddressKeepsItsPath) {
    auto account = signedIn();
    ::setenv("VANTREL_APP_URL", (web_.baseURL() + "service/v1").toUtf8().constData(), 1);
    web_.on("service/v1/api/ai/v2/start", Reply::json(200, "{}"));
    EXPECT_EQ(call(*account), CloudEditor::Result(Json::object()));
}

TEST(ServiceAddress, OnlyHttpsOrLoopbackHttp) {
    struct Case {
        const char* text;
        bool allowed;
    };
    const Case cases[] = {
        {"https://vantrel.app/", true},
        {"https://vantrel.app:8443/base", true},
        {"http://127.0.0.1:8080/", true},
        {"http://127.0.0.2/", true},
        {"http://localhost:3000", true},
        {"http://[::1]:9/", true},
        {"http://vantrel.app/", false},
        {"http://127.0.0.1.nip.example/", false},
        {"http://10.0.0.1/", false},
        {"ftp://127.0.0.1/", false},
        {"", false},
        {"vantrel.app", false},
        {"https://", false},
        {"https://user:secret@vantrel.app/", false},
        {"file:///etc/passwd", false},
        {" https://vantrel.app/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ServiceAddress::check(c.text, "VANTREL_APP_URL").url.has_value(), c.allowed);
    }
}

TEST(ServiceAddress, PathsAndQueriesAreAppended) {
    EXPECT_EQ(ServiceAddress::appending(QUrl("https://vantrel.app"), "cli-auth", {{"code", "ab12"}, {"client", "mac"}})
                  .toString(),
              "https://vantrel.app/cli-auth?code=ab12&client=mac");
    EXPECT_EQ(ServiceAddress::appending(QUrl("https://vantrel.app/base/"), "api/ai/v2/plan").toString(),
              "https://vantrel.app/base/api/ai/v2/plan");
    EXPECT_EQ(ServiceAddress::appending(QUrl("https://vantrel.app/"), "api/checkout",
                                        {{"productId", "pack a&b=c"}, {"metadata_firebaseUid", "u+1"}})
                  .toString(QUrl::FullyEncoded),
              "https://vantrel.app/api/checkout?productId=pack%20a%26b%3Dc&metadata_firebaseUid=u%2B1");
}

TEST(CloudEditorCredits, BalanceMemberIsReadOrNone) {
    struct Case {
        const char* answer;
        std::optional<AICredits> expected;
    };
    const Case cases[] = {
        {R"({"balance":{"monthlyLimit":5,"monthlyLeft":2,"bonus":1,"total":3,"extra":true}})", someBalance},
        {R"({"balance":{"monthlyLimit":5.0,"monthlyLeft":2,"bonus":1,"total":3}})", someBalance},
        {R"({})", std::nullopt},
        {R"({"balance":null})", std::nullopt},
        {R"({"balance":7})", std::nullopt},
        {R"({"balance":"lots"})", std::nullopt},
        {R"({"balance":{"monthlyLimit":5,"monthlyLeft":2,"bonus":1}})", std::nullopt},
        {R"({"balance":{"monthlyLimit":5,"monthlyLeft":2,"bonus":1,"total":"3"}})", std::nullopt},
        {R"({"balance":{"monthlyLimit":5,"monthlyLeft":2,"bonus":1,"total":3.5}})", std::nullopt},
        {R"({"balance":{"monthlyLimit":5,"monthlyLeft":2,"bonus":1,"total":1e999}})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(CloudEditor::credits(JsonRead::parseDocument(c.answer)), c.expected);
    }
}
