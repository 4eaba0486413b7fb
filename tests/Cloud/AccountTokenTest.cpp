// Handing out the ID token: fresh tokens as they are, expired ones refreshed
// once at the token service, rejected refreshes sign the user out.
#include "Cloud/CloudTestSupport.h"

using namespace vantrel;
using namespace vantrel::test;
using Reply = FakeWebService::Reply;

namespace {

class AccountTokenTest : public CloudTest {
protected:
    std::optional<std::string> token(VantrelAccount& account, bool force = false) {
        std::optional<std::optional<std::string>> result;
        account.idToken(force, &account, [&](std::optional<std::string> t) { result = std::move(t); });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(std::nullopt);
    }

    std::optional<VantrelAccount::Stored> storedItem() {
        auto text = readItem();
        return text ? VantrelAccount::Stored::decode(text->toStdString()) : std::nullopt;
    }

    // Expiry as stored: seconds from the virtual "now".
    double storedLifetime() {
        auto stored = storedItem();
        return stored ? stored->idTokenExp + VantrelAccount::referenceDateOffset - wallNow() : -1e9;
    }
};

}  // namespace

TEST_F(AccountTokenTest, ExpiredTokenIsRefreshedOnce) {
    QByteArray rawBody, rawQuery;
    web_.on(tokenPath, [&](const FakeWebService::Request& r) {
        rawBody = r.body;
        rawQuery = r.query.toString(QUrl::FullyEncoded).toLatin1();
        return tokenAnswer("id-token-2", "refresh-2", "120");
    });
    auto account = signedIn(-1);
    EXPECT_EQ(token(*account), "id-token-2");

    ASSERT_EQ(web_.count(tokenPath), 1);
    const auto request = web_.requestsTo(tokenPath).front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.headers.count("authorization"), 0u);
    EXPECT_EQ(rawQuery, "key=api-key-1");
    // Everything but letters and digits is percent-encoded.
    EXPECT_EQ(rawBody, "grant_type=refresh_token&refresh_token=refresh%2Ftoken%2B1");

    auto stored = storedItem();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->idToken, "id-token-2");
    EXPECT_EQ(stored->refreshToken, "refresh-2");
    EXPECT_EQ(stored->apiKey, "api-key-1");
    EXPECT_EQ(stored->uid, "uid-1");
    EXPECT_EQ(stored->email, "user1@example.com");
    EXPECT_DOUBLE_EQ(storedLifetime(), 60.0);
    // Now fresh: handed out without another request.
    EXPECT_EQ(token(*account), "id-token-2");
    EXPECT_EQ(web_.count(tokenPath), 1);
}

TEST_F(AccountTokenTest, LifetimeOfARefreshedToken) {
    struct Case {
        const char* name;
        QByteArray body;
        double lifetime;
    };
    const std::vector<Case> cases = {
        {"no expires_in", R"({"id_token":"n","refresh_token":"r"})", 3540},
        {"a number, not a text", R"({"id_token":"n","refresh_token":"r","expires_in":3600})", 3540},
        {"not a number", R"({"id_token":"n","refresh_token":"r","expires_in":"soon"})", 3540},
        {"not finite", R"({"id_token":"n","refresh_token":"r","expires_in":"inf"})", 3540},
        {"a text of seconds", R"({"id_token":"n","refresh_token":"r","expires_in":"7200"})", 7140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        web_.on(tokenPath, Reply::json(200, c.body));
        putItem(QString::fromStdString(session(-5).encode()));
        auto account = makeAccount();
        EXPECT_EQ(token(*account), "n");
        EXPECT_DOUBLE_EQ(storedLifetime(), c.lifetime);
    }
}

TEST_F(AccountTokenTest, FreshTokenIsHandedOutUnlessForced) {
    web_.on(tokenPath, tokenAnswer("forced", "r2"));
    auto account = signedIn(600);
    EXPECT_EQ(token(*account), "id-token-1");
    EXPECT_EQ(web_.count(tokenPath), 0);
    EXPECT_EQ(token(*account, true), "forced");
    EXPECT_EQ(web_.count(tokenPath), 1);
}

TEST_F(AccountTokenTest, RejectedRefreshSignsOut) {
    for (int status : {400, 401, 403}) {
        SCOPED_TRACE(status);
        web_.on(tokenPath, Reply::json(status, R"({"error":{"message":"TOKEN_EXPIRED"}})"));
        auto account = signedIn(-1);
        account->setCredits(AICredits{1, 1, 0, 1});
        EXPECT_EQ(token(*account), std::nullopt);
        EXPECT_FALSE(account->isSignedIn());
        EXPECT_EQ(account->email(), std::nullopt);
        EXPECT_EQ(account->uid(), std::nullopt);
        EXPECT_EQ(account->credits(), std::nullopt);
        EXPECT_EQ(readItem(), std::nullopt);
        EXPECT_EQ(secretToolLookup(), std::nullopt);
    }
}

TEST_F(AccountTokenTest, OtherFailuresKeepTheOldToken) {
    struct Case {
        const char* name;
        Reply reply;
        std::string token;
    };
    const std::vector<Case> cases = {
        {"500 with HTML", Reply::json(500, "<html>oops</html>"), "id-token-1"},
        {"200 without refresh_token", Reply::json(200, R"({"id_token":"half"})"), "id-token-1"},
        {"200 with a numeric id_token", Reply::json(200, R"({"id_token":5,"refresh_token":"r"})"), "id-token-1"},
        {"no network", Reply::withMode(Reply::Mode::drop), "id-token-1"},
        // Only 400, 401 and 403 are rejections; any other answer is read.
        {"402 with both tokens", Reply::json(402, R"({"id_token":"paid","refresh_token":"r"})"), "paid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        web_.on(tokenPath, c.reply);
        const auto before = session(-1);
        putItem(QString::fromStdString(before.encode()));
        auto account = makeAccount();
        EXPECT_EQ(token(*account), c.token);
        EXPECT_TRUE(account->isSignedIn());
        if (c.token == "id-token-1") {
            EXPECT_EQ(storedItem(), before);
        }
    }
}

TEST_F(AccountTokenTest, ParallelCallersShareOneRefresh) {
    web_.on(tokenPath, Reply::withMode(Reply::Mode::hold));
    auto account = signedIn(-1);
    std::vector<std::optional<std::string>> results;
    for (int i = 0; i < 5; ++i)
        account->idToken(false, account.get(), [&](std::optional<std::string> t) { results.push_back(t); });
    ASSERT_TRUE(waitUntil([&] { return web_.heldCount() == 1; }));
    settle();
    EXPECT_EQ(web_.count(tokenPath), 1);
    web_.release(tokenAnswer("shared", "r2"));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 5; }));
    for (const auto& t : results) EXPECT_EQ(t, "shared");
    EXPECT_EQ(web_.count(tokenPath), 1);
}

TEST_F(AccountTokenTest, SignOutDuringARefreshStaysSignedOut) {
    web_.on(tokenPath, Reply::withMode(Reply::Mode::hold));
    auto account = signedIn(-1);
    std::optional<std::optional<std::string>> result;
    account->idToken(false, account.get(), [&](std::optional<std::string> t) { result = t; });
    ASSERT_TRUE(waitUntil([&] { return web_.heldCount() == 1; }));
    account->signOut();
    web_.release(tokenAnswer("late", "r2"));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::nullopt);
    settle();
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_EQ(account->email(), std::nullopt);
    EXPECT_EQ(readItem(), std::nullopt);
}

TEST_F(AccountTokenTest, UnsafeTokenAddressIsNeverContacted) {
    settings_.setValue(VantrelAccount::tokenURLKey, "http://token.example.invalid/v1/token");
    auto account = signedIn(-1);
    EXPECT_EQ(token(*account), "id-token-1");
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_TRUE(web_.log().empty());
}
