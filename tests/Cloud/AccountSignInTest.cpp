// Browser sign-in: one page, one poll every 2 s for up to 300 s (in virtual
// time), the session stored once the service hands it over.
#include "Cloud/CloudTestSupport.h"
#include "Cloud/SignInCode.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>

using namespace vantrel;
using namespace vantrel::test;
using Reply = FakeWebService::Reply;

namespace {

constexpr const char* pollPath = "api/cli/session";

const QByteArray sessionAnswer =
    R"({"idToken":"new-id","refreshToken":"new-refresh","apiKey":"key-9","uid":"uid-9","email":"ada@example.com"})";

class AccountSignInTest : public CloudTest {
protected:
    // Lets the 2 s wait pass and waits for that poll to be answered.
    bool pollOnce(VantrelAccount& account) {
        const int before = web_.count(pollPath);
        if (!passPollWait()) return false;
        return waitUntil(
            [&] { return web_.count(pollPath) > before && (scheduler_.pendingCount() > 0 || !account.signingIn()); });
    }

    // The sign-in address the opened page forwards to.
    static QUrl forwardedTo(const QUrl& opened) {
        QFile page(opened.toLocalFile());
        if (!page.open(QIODevice::ReadOnly)) return {};
        const auto match = QRegularExpression("content=\"0; url=([^\"]*)\"").match(QString::fromUtf8(page.readAll()));
        QString address = match.captured(1);
        return QUrl(address.replace("&amp;", "&"), QUrl::StrictMode);
    }
    QString pageCode() const { return QUrlQuery(forwardedTo(opened_.at(0))).queryItemValue("code"); }
};

}  // namespace

TEST_F(AccountSignInTest, SecondStartIsIgnored) {
    auto account = makeAccount();
    int changes = 0;
    QObject::connect(account.get(), &VantrelAccount::signingInChanged, [&] { ++changes; });
    account->signIn();
    account->signIn();
    EXPECT_TRUE(account->signingIn());
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(scheduler_.pendingCount(), 1);

    // The browser opens a page only this user can read, in the user's
    // runtime folder; the code is in no command line.
    const QUrl opened = opened_.front();
    ASSERT_TRUE(opened.isLocalFile());
    const QFileInfo file(opened.toLocalFile());
    EXPECT_EQ(file.absolutePath(), QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).absoluteFilePath());
    EXPECT_EQ(file.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(pageCode().size(), 32);
    EXPECT_FALSE(opened.toString().contains(pageCode()));

    const QUrl page = forwardedTo(opened);
    EXPECT_EQ(page.path(), "/cli-auth");
    const auto items = QUrlQuery(page).queryItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].first, "code");
    EXPECT_EQ(items[1], (QPair<QString, QString>("client", "mac")));
    EXPECT_TRUE(web_.log().empty());  // the first poll waits 2 s
}

TEST_F(AccountSignInTest, SessionHandedOverSignsIn) {
    int polls = 0;
    web_.on(pollPath, [&](const FakeWebService::Request&) {
        return ++polls < 3 ? Reply::json(200, "{}") : Reply::json(200, sessionAnswer);
    });
    web_.on("api/ai/credits",
            Reply::json(200, R"({"balance":{"monthlyLimit":5,"monthlyLeft":5,"bonus":0,"total":5}})"));
    auto account = makeAccount();
    const double start = wallNow();
    account->signIn();
    const QString code = pageCode();
    while (account->signingIn()) ASSERT_TRUE(pollOnce(*account));

    EXPECT_EQ(polls, 3);
    EXPECT_DOUBLE_EQ(wallNow() - start, 6.0);
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_EQ(account->email(), QString("ada@example.com"));
    EXPECT_EQ(account->uid(), QString("uid-9"));
    EXPECT_EQ(account->lastError(), std::nullopt);
    for (const auto& poll : web_.requestsTo(pollPath)) {
        EXPECT_EQ(poll.method, "GET");
        EXPECT_EQ(poll.query.queryItemValue("code"), code);
        EXPECT_TRUE(poll.bearer.isEmpty());
    }

    // Saved in the keyring, readable by other programs, expiring 3300 s on.
    const auto item = secretToolLookup();
    ASSERT_TRUE(item);
    const auto stored = VantrelAccount::Stored::decode(item->toStdString());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->idToken, "new-id");
    EXPECT_EQ(stored->apiKey, "key-9");
    EXPECT_DOUBLE_EQ(stored->idTokenExp + VantrelAccount::referenceDateOffset, wallNow() + 3300);

    // Then the balance, once, with the new token.
    ASSERT_TRUE(waitUntil([&] { return account->credits().has_value(); }));
    ASSERT_EQ(web_.count("api/ai/credits"), 1);
    EXPECT_EQ(web_.requestsTo("api/ai/credits").front().bearer, FakeWebService::fingerprint("new-id"));
    EXPECT_EQ(scheduler_.pendingCount(), 0);
    settle();
    EXPECT_FALSE(QFile::exists(opened_.front().toLocalFile())) << "the page goes when the sign-in ends";
}

TEST_F(AccountSignInTest, EmptyAnswersUntilTheTimeLimit) {
    web_.on(pollPath, Reply::json(200, "{}"));
    auto account = makeAccount();
    const double start = wallNow();
    account->signIn();
    while (account->signingIn()) ASSERT_TRUE(pollOnce(*account));

    EXPECT_EQ(web_.count(pollPath), 150);
    EXPECT_DOUBLE_EQ(wallNow() - start, 300.0);
    EXPECT_EQ(account->lastError(), QString("Sign-in timed out. Try again."));
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_EQ(scheduler_.pendingCount(), 0);
}

TEST_F(AccountSignInTest, IncompleteAnswersKeepPolling) {
    struct Case {
        const char* name;
        Reply reply;
    };
    const std::vector<Case> cases = {
        {"uid as a number", Reply::json(200, R"({"idToken":"a","refreshToken":"b","apiKey":"c","uid":7})")},
        {"no apiKey", Reply::json(200, R"({"idToken":"a","refreshToken":"b","uid":"u"})")},
        {"not an object", Reply::json(200, R"(["idToken"])")},
        {"not JSON", Reply::json(200, "<html></html>")},
        {"complete but 201", Reply::json(201, sessionAnswer)},
        {"a server error", Reply::json(500, "{}")},
        {"a dropped connection", Reply::withMode(Reply::Mode::drop)},
    };
    auto account = makeAccount();
    account->signIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        web_.on(pollPath, c.reply);
        ASSERT_TRUE(pollOnce(*account));
        EXPECT_TRUE(account->signingIn());
        EXPECT_FALSE(account->isSignedIn());
        EXPECT_EQ(scheduler_.pendingCount(), 1);
    }
}

TEST_F(AccountSignInTest, AnswerWithoutEmailSignsInWithoutOne) {
    web_.on(pollPath, Reply::json(200, R"({"idToken":"a","refreshToken":"b","apiKey":"c","uid":"u","email":null})"));
    auto account = makeAccount();
    account->signIn();
    ASSERT_TRUE(pollOnce(*account));
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_EQ(account->email(), std::nullopt);
    EXPECT_EQ(account->uid(), QString("u"));
}

TEST_F(AccountSignInTest, CancelDuringTheWait) {
    web_.on(pollPath, Reply::json(200, sessionAnswer));
    auto account = makeAccount();
    account->signIn();
    ASSERT_TRUE(QFile::exists(opened_.at(0).toLocalFile()));
    account->cancelSignIn();
    EXPECT_FALSE(QFile::exists(opened_.at(0).toLocalFile()));
    EXPECT_FALSE(account->signingIn());
    EXPECT_EQ(scheduler_.pendingCount(), 0);
    EXPECT_FALSE(passPollWait());
    settle();
    EXPECT_TRUE(web_.log().empty());
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_EQ(account->lastError(), std::nullopt);
}

TEST_F(AccountSignInTest, CancelWhileAPollIsOnItsWay) {
    web_.on(pollPath, Reply::withMode(Reply::Mode::hold));
    auto account = makeAccount();
    account->signIn();
    passPollWait();
    ASSERT_TRUE(waitUntil([&] { return web_.heldCount() == 1; }));
    account->cancelSignIn();
    web_.release(Reply::json(200, sessionAnswer));
    settle();
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_FALSE(account->signingIn());
    EXPECT_EQ(readItem(), std::nullopt);
    // A new sign-in starts afresh and clears nothing it should not.
    account->signIn();
    EXPECT_TRUE(account->signingIn());
    EXPECT_EQ(opened_.size(), 2u);
}

TEST_F(AccountSignInTest, UnsafeServiceAddressIsAClearError) {
    ::setenv("VANTREL_APP_URL", "http://vantrel.example.invalid/", 1);
    auto account = makeAccount();
    account->signIn();
    EXPECT_FALSE(account->signingIn());
    EXPECT_EQ(account->lastError(),
              QString("VANTREL_APP_URL must be an https address (plain http only to this computer)."));
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(scheduler_.pendingCount(), 0);
}

TEST(SignInCode, ThirtyTwoLowercaseHexDigitsEachTime) {
    const QRegularExpression format("^[0-9a-f]{32}$");
    const auto a = SignInCode::make();
    const auto b = SignInCode::make();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(format.match(QString::fromStdString(*a)).hasMatch()) << *a;
    EXPECT_TRUE(format.match(QString::fromStdString(*b)).hasMatch()) << *b;
    EXPECT_NE(*a, *b);
}
