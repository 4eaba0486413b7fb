#include "Cloud/CloudTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace vantrel::test {

bool waitUntil(const std::function<bool()>& done, int boundMs) {
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString uniqueService() {
    static std::atomic<int> n{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString("app.vantrel.test.%1.%2.%3.%4")
        .arg(QCoreApplication::applicationPid())
        .arg(info ? info->test_suite_name() : "suite", info ? info->name() : "test")
        .arg(n++);
}

CloudTest::CloudTest() : settings_(dir_.filePath("settings.ini")), keychain_(uniqueService()) {
    ::setenv("VANTREL_APP_URL", web_.baseURL().toUtf8().constData(), 1);
    settings_.setValue(VantrelAccount::tokenURLKey, web_.baseURL() + tokenPath);
}

CloudTest::~CloudTest() {
    if (!cleanUp_) return;
    bool removed = false;
    keychain_.remove(VantrelAccount::sessionAccount, [&](const Keychain::Result&) { removed = true; });
    waitUntil([&] { return removed; });
}

std::unique_ptr<VantrelAccount> CloudTest::makeAccount() {
    auto account = std::make_unique<VantrelAccount>(
        VantrelAccount::Services{&keychain_, &settings_, &scheduler_, [this] { return wallNow(); },
                                 [this](const QUrl& url) { opened_.push_back(url); }});
    EXPECT_TRUE(waitUntil([&] { return !account->restoring(); }));
    return account;
}

std::unique_ptr<VantrelAccount> CloudTest::signedIn(double secondsLeft) {
    putItem(QString::fromStdString(session(secondsLeft).encode()));
    auto account = makeAccount();
    EXPECT_TRUE(account->isSignedIn());
    return account;
}

VantrelAccount::Stored CloudTest::session(double secondsLeft, std::string suffix) const {
    return VantrelAccount::Stored{
        "id-token-" + suffix, "refresh/token+" + suffix, wallNow() - VantrelAccount::referenceDateOffset + secondsLeft,
        "api-key-" + suffix,  "uid-" + suffix,           "user" + suffix + "@example.com"};
}

void CloudTest::putItem(const QString& text) {
    bool done = false;
    keychain_.write(text, VantrelAccount::sessionAccount, [&](const Keychain::Result& r) {
        EXPECT_TRUE(r.keyringAvailable);
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
}

bool CloudTest::passPollWait() {
    if (scheduler_.pendingCount() == 0) return false;
    scheduler_.advance(2.0);
    return true;
}

std::optional<QString> CloudTest::readItem() {
    std::optional<QString> value;
    bool done = false;
    keychain_.read(VantrelAccount::sessionAccount, [&](const Keychain::Result& r) {
        value = r.value;
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    return value;
}

std::optional<QString> CloudTest::secretToolLookup() const {
    QProcess tool;
    tool.start("secret-tool", {"lookup", "service", keychain_.service(), "account", VantrelAccount::sessionAccount});
    if (!tool.waitForFinished(20000) || tool.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

FakeWebService::Reply CloudTest::tokenAnswer(const std::string& id, const std::string& refresh, const char* expiresIn) {
    Json j{{"id_token", id}, {"refresh_token", refresh}};
    if (expiresIn) j["expires_in"] = expiresIn;
    return FakeWebService::Reply::json(200, QByteArray::fromStdString(j.dump()));
}

}  // namespace vantrel::test
