// The credit balance and pack offer, what an edit costs, and buying credits.
#include "Cloud/CloudTestSupport.h"

#include <QtCore/QUrlQuery>

#include <cmath>
#include <limits>

using namespace vantrel;
using namespace vantrel::test;
using Reply = FakeWebService::Reply;

namespace {

constexpr const char* creditsPath = "api/ai/credits";

class AccountCreditsTest : public CloudTest {
protected:
    // Returns once the callback has run. The assertion in here ends only this helper, not the test
    // that called it.
    void refresh(VantrelAccount& account) {
        bool done = false;
        account.refreshCredits([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
};

// In the order of the JSON balance: monthly limit, monthly left, bonus, total.
const AICredits offered{5, 2, 0, 2};

}  // namespace

TEST_F(AccountCreditsTest, SignedOutSendsNothing) {
    auto account = makeAccount();
    // The callback has to run even though no request is sent, or this would wait until it timed
    // out.
    refresh(*account);
    EXPECT_TRUE(web_.log().empty());
    EXPECT_EQ(account->credits(), std::nullopt);
}

TEST_F(AccountCreditsTest, AnswersChangeOnlyWhatTheyCarry) {
    auto account = signedIn();
    // The whole state after a reply, including what the reply must leave alone.
    struct Expect {
        std::optional<AICredits> credits;
        std::optional<QString> product;
        int64_t pack, secondsPerCredit;
    };
    struct Case {
        const char* name;
        Reply reply;
        Expect after;
    };
    const QByteArray full =
        R"({"balance":{"monthlyLimit":5,"monthlyLeft":2,"bonus":0,"total":2},"packProductId":"pack-50","packCredits":50,"secondsPerCredit":120})";
    // The rows share one account, so their order matters: each starts from what the last one left.
    // The first shows the values before any offer, 20 credits a pack and 300 s a credit. A missing
    // balance keeps the old one but a malformed one clears it. A readable answer without a product
    // id clears the product, while missing or invalid numbers keep the earlier ones.
    const std::vector<Case> cases = {
        {"balance only",
         Reply::json(200, R"({"balance":{"monthlyLimit":5,"monthlyLeft":2,"bonus":0,"total":2}})"),
         {offered, std::nullopt, 20, 300}},
        {"everything", Reply::json(200, full), {offered, QString("pack-50"), 50, 120}},
        {"401 changes nothing", Reply::json(401, "{}"), {offered, QString("pack-50"), 50, 120}},
        {"500 changes nothing", Reply::json(500, R"({"error":"down"})"), {offered, QString("pack-50"), 50, 120}},
        {"not an object changes nothing", Reply::json(200, "[]"), {offered, QString("pack-50"), 50, 120}},
        {"pack credits as text, seconds zero",
         Reply::json(200, R"({"packProductId":"pack-50","packCredits":"20","secondsPerCredit":0})"),
         {offered, QString("pack-50"), 50, 120}},
        {"negative seconds, fractional pack",
         Reply::json(200, R"({"packProductId":"pack-50","packCredits":20.5,"secondsPerCredit":-300})"),
         {offered, QString("pack-50"), 50, 120}},
        {"balance without total",
         Reply::json(200, R"({"balance":{"monthlyLimit":5,"monthlyLeft":2,"bonus":0}})"),
         {std::nullopt, std::nullopt, 50, 120}},
        {"balance not an object",
         Reply::json(200, QByteArray(full).replace(R"({"monthlyLimit":5,"monthlyLeft":2,"bonus":0,"total":2})", "3")),
         {std::nullopt, QString("pack-50"), 50, 120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        web_.on(creditsPath, c.reply);
        refresh(*account);
        EXPECT_EQ(account->credits(), c.after.credits);
        EXPECT_EQ(account->packProductID(), c.after.product);
        EXPECT_EQ(account->packCredits(), c.after.pack);
        EXPECT_EQ(account->secondsPerCredit(), c.after.secondsPerCredit);
        // Holds after the 401 row too: a refused credits request does not sign the account out.
        EXPECT_TRUE(account->isSignedIn());
    }
    const auto sent = web_.requestsTo(creditsPath);
    // One request for each row, so a 401 or 500 is not followed by a second try.
    ASSERT_EQ(sent.size(), cases.size());
    EXPECT_EQ(sent.front().method, "GET");
    // The fake holds a fingerprint of the bearer token, so the expected token is put through the
    // same function.
    EXPECT_EQ(sent.front().bearer, FakeWebService::fingerprint("id-token-1"));
}

TEST_F(AccountCreditsTest, EqualValuesAnnounceNothing) {
    auto account = signedIn();
    int changes = 0;
    QObject::connect(account.get(), &VantrelAccount::creditsChanged, [&] { ++changes; });
    account->setCredits(offered);
    account->setCredits(offered);
    account->setCredits(AICredits{5, 1, 0, 1});
    // The first call sets a balance where there was none and the third changes it. The second
    // brings equal values and stays silent.
    EXPECT_EQ(changes, 2);
}

TEST_F(AccountCreditsTest, CostOfAnEdit) {
    auto account = makeAccount();
    struct Case {
        double duration;
        int64_t credits;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const int64_t most = std::numeric_limits<int64_t>::max();
    // At the starting rate of 300 s a credit, a begun credit counts in full: 300.5 s costs 2 and
    // 601 s costs 3. Zero, negative and NaN lengths cost the minimum of 1. 1e30 s would need more
    // credits than int64_t can hold, so the cost stops at its maximum.
    const Case cases[] = {{0, 1},  {300, 1}, {300.5, 2},   {600, 2},    {601, 3},
                          {-5, 1}, {NAN, 1}, {1e30, most}, {inf, most}, {-inf, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        EXPECT_EQ(account->creditsFor(c.duration), c.credits);
    }
}

TEST_F(AccountCreditsTest, CostFollowsTheReportedRate) {
    web_.on(creditsPath, Reply::json(200, R"({"secondsPerCredit":120})"));
    auto account = signedIn();
    refresh(*account);
    // 121 s is just over one credit of 120 s, and 240 s is exactly two. At the starting rate both
    // would cost 1.
    EXPECT_EQ(account->creditsFor(121), 2);
    EXPECT_EQ(account->creditsFor(240), 2);
}

TEST_F(AccountCreditsTest, BuyingOpensCheckoutOrPrices) {
    // The space and the ampersand show whether the id is encoded when it goes into the checkout
    // address.
    web_.on(creditsPath, Reply::json(200, R"({"packProductId":"pack 50&more","packCredits":50})"));
    auto account = signedIn();
    // No offer has been fetched yet, so there is no product to check out and the price page opens
    // instead.
    account->buyCredits();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].path(), "/pricing");
    EXPECT_FALSE(opened_[0].hasQuery());

    refresh(*account);
    account->buyCredits();
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_EQ(opened_[1].path(), "/api/checkout");
    const auto items = QUrlQuery(opened_[1]).queryItems(QUrl::FullyDecoded);
    // An ampersand left unencoded would split the id and give a third item.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], (QPair<QString, QString>("productId", "pack 50&more")));
    // The purchase carries the id of the signed-in user, which ties it to the account.
    EXPECT_EQ(items[1], (QPair<QString, QString>("metadata_firebaseUid", "uid-1")));
}

TEST_F(AccountCreditsTest, SignOutClearsTheBalanceOnly) {
    web_.on(
        creditsPath,
        Reply::json(
            200,
            R"({"balance":{"monthlyLimit":5,"monthlyLeft":2,"bonus":0,"total":2},"packProductId":"p","packCredits":40,"secondsPerCredit":60})"));
    auto account = signedIn();
    refresh(*account);
    account->signOut();
    account->signOut();  // harmless when signed out already
    // Only the balance belongs to the person. The pack offer and the rate stay as they were
    // reported.
    EXPECT_EQ(account->credits(), std::nullopt);
    EXPECT_EQ(account->packProductID(), QString("p"));
    EXPECT_EQ(account->packCredits(), 40);
    EXPECT_EQ(account->secondsPerCredit(), 60);
}

TEST_F(AccountCreditsTest, BalanceArrivingAfterSignOutIsDropped) {
    web_.on(creditsPath, Reply::withMode(Reply::Mode::hold));
    auto account = signedIn();
    bool done = false;
    account->refreshCredits([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return web_.heldCount() == 1; }));
    // The request is already with the fake, so its answer comes back to an account with nobody
    // signed in.
    account->signOut();
    web_.release(Reply::json(200, R"({"balance":{"monthlyLimit":5,"monthlyLeft":2,"bonus":0,"total":2}})"));
    // The callback still runs when the answer is dropped, so a caller waiting for it is not left
    // hanging.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(account->credits(), std::nullopt);
}
