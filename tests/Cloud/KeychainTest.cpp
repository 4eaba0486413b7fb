// The session's keyring item: what is written, what is read back, and what
// happens when the item is damaged or no keyring answers.
#include "Cloud/CloudTestSupport.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QLocalServer>

using namespace vantrel;
using namespace vantrel::test;
using Reply = FakeWebService::Reply;

namespace {

class KeychainTest : public CloudTest {
protected:
    // Forces a refresh so that the account saves its session again.
    void resave(VantrelAccount& account) {
        bool done = false;
        account.idToken(true, &account, [&](std::optional<std::string>) { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        settle();
    }

    int itemCount() const {
        QProcess tool;
        tool.start("secret-tool",
                   {"search", "--all", "service", keychain_.service(), "account", VantrelAccount::sessionAccount});
        tool.waitForFinished(20000);
        const QString out = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        return int(out.count(QRegularExpression("^\\[", QRegularExpression::MultilineOption)));
    }
};

Json itemJson(const QString& item) {
    const auto bytes = QByteArray::fromBase64(item.toLatin1());
    return Json::parse(bytes.toStdString());
}

}  // namespace

TEST_F(KeychainTest, SessionRoundTripsThroughTheKeyring) {
    web_.on(tokenPath, tokenAnswer("id-token-2", "refresh-2"));
    putItem(QString::fromStdString(session(3600).encode()));
    auto account = makeAccount();
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_TRUE(account->keyringAvailable());
    EXPECT_EQ(account->email(), QString("user1@example.com"));
    resave(*account);

    // The keyring write runs behind the refresh; under load it lands later.
    std::optional<QString> item;
    EXPECT_TRUE(waitUntil([&] {
        item = secretToolLookup();
        return item && itemJson(*item)["idToken"] == "id-token-2";
    }));
    ASSERT_TRUE(item);
    const Json j = itemJson(*item);
    EXPECT_EQ(j["idToken"], "id-token-2");
    EXPECT_EQ(j["refreshToken"], "refresh-2");
    EXPECT_EQ(j["apiKey"], "api-key-1");
    EXPECT_EQ(j["uid"], "uid-1");
    EXPECT_EQ(j["email"], "user1@example.com");
    EXPECT_TRUE(j["idTokenExp"].is_number());
    EXPECT_EQ(itemCount(), 1);  // delete before add: never two items

    // Quitting waits while the keyring is written: the removal at sign-out
    // is over when the account says so.
    account->signOut();
    EXPECT_TRUE(account->keyringBusy());
    ASSERT_TRUE(waitUntil([&] { return !account->keyringBusy(); }));
    EXPECT_EQ(secretToolLookup(), std::nullopt);
    EXPECT_EQ(readItem(), std::nullopt);
}

TEST_F(KeychainTest, SessionWithoutEmailIsSavedWithoutTheKey) {
    web_.on(tokenPath, tokenAnswer("id-token-2", "refresh-2"));
    auto stored = session(3600);
    stored.email.reset();
    putItem(QString::fromStdString(stored.encode()));
    auto account = makeAccount();
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_EQ(account->email(), std::nullopt);
    EXPECT_EQ(account->uid(), QString("uid-1"));
    resave(*account);
    // The item written by the resave, not the one put there first.
    std::optional<QString> item;
    EXPECT_TRUE(waitUntil([&] {
        item = secretToolLookup();
        return item && itemJson(*item)["idToken"] == "id-token-2";
    }));
    ASSERT_TRUE(item);
    EXPECT_FALSE(itemJson(*item).contains("email"));
}

TEST_F(KeychainTest, DamagedItemsStartSignedOutAndStay) {
    auto b64 = [](const char* json) { return QString::fromLatin1(QByteArray(json).toBase64()); };
    struct Case {
        const char* name;
        QString item;
    };
    const std::vector<Case> cases = {
        {"not Base64", "not base64 at all!"},
        // A whole record, its length still a multiple of four: only the line
        // breaks are wrong.
        {"Base64 with line breaks",
         b64(R"({"idToken":"a","refreshToken":"b","idTokenExp":1,"apiKey":"k","uid":"u"})").insert(4, "\n\n\n\n")},
        {"without apiKey", b64(R"({"idToken":"a","refreshToken":"b","idTokenExp":1,"uid":"u"})")},
        {"email of the wrong type",
         b64(R"({"idToken":"a","refreshToken":"b","idTokenExp":1,"apiKey":"k","uid":"u","email":5})")},
        {"expiry as text", b64(R"({"idToken":"a","refreshToken":"b","idTokenExp":"1","apiKey":"k","uid":"u"})")},
        {"a JSON array", b64("[]")},
        {"not JSON", b64("idToken=a")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putItem(c.item);
        auto account = makeAccount();
        EXPECT_FALSE(account->isSignedIn());
        EXPECT_EQ(account->email(), std::nullopt);
        settle();
        EXPECT_EQ(secretToolLookup(), c.item);  // left where it was
    }
    EXPECT_TRUE(web_.log().empty());
}

TEST_F(KeychainTest, StoredRecordDecodesStrictly) {
    const auto s = session(100);
    EXPECT_EQ(VantrelAccount::Stored::decode(s.encode()), s);
    EXPECT_EQ(VantrelAccount::Stored::decode(""), std::nullopt);
    // Other keys are ignored; null email reads as none.
    const QString extra = QString::fromLatin1(
        QByteArray(R"({"idToken":"a","refreshToken":"b","idTokenExp":5.5,"apiKey":"k","uid":"u","email":null,"x":1})")
            .toBase64());
    const auto decoded = VantrelAccount::Stored::decode(extra.toStdString());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->email, std::nullopt);
    EXPECT_EQ(decoded->idTokenExp, 5.5);
}

// Without any Secret Service the session lives for this run only, and the
// account says so.
TEST_F(KeychainTest, NoSecretServiceKeepsTheSessionInMemory) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantrel-no-bus", 1);
    cleanUp_ = false;
    web_.on(
        "api/cli/session",
        Reply::json(200, R"({"idToken":"mem-id","refreshToken":"r","apiKey":"k","uid":"u","email":"m@example.com"})"));
    auto account = makeAccount();
    EXPECT_FALSE(account->isSignedIn());
    EXPECT_FALSE(account->keyringAvailable());

    account->signIn();
    passPollWait();
    ASSERT_TRUE(waitUntil([&] { return account->isSignedIn(); }));
    settle();
    EXPECT_FALSE(account->keyringAvailable());

    // Later in the same run the session is still there...
    account.reset();
    auto again = makeAccount();
    EXPECT_TRUE(again->isSignedIn());
    EXPECT_EQ(again->email(), QString("m@example.com"));
    // ...but the next launch has nothing.
    Keychain nextLaunch(keychain_.service());
    std::optional<Keychain::Result> read;
    nextLaunch.read(VantrelAccount::sessionAccount, [&](const Keychain::Result& r) { read = r; });
    ASSERT_TRUE(waitUntil([&] { return read.has_value(); }));
    EXPECT_EQ(read->value, std::nullopt);
    EXPECT_FALSE(read->keyringAvailable);
}

// A Secret Service that never answers is given up after the time limit.
TEST_F(KeychainTest, FrozenServiceIsGivenUpAfterTheTimeLimit) {
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(dir_.filePath("frozen-bus")));
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + silent.fullServerName()).toUtf8().constData(), 1);
    cleanUp_ = false;

    Keychain slow(keychain_.service(), 0.5);
    std::vector<Keychain::Result> results;
    slow.write("value", "acct", [&](const Keychain::Result& r) { results.push_back(r); });
    slow.read("acct", [&](const Keychain::Result& r) { results.push_back(r); });
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }, 30000));
    EXPECT_FALSE(results[0].keyringAvailable);
    EXPECT_FALSE(results[1].keyringAvailable);
    EXPECT_EQ(results[1].value, QString("value"));  // kept for this run
}
