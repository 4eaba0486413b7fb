#pragma once
// What the cloud tests share: virtual time, a wait that keeps the
// event loop turning, and an account wired to the fake web service, the
// session's keyring and a browser that only records what it was asked to open.
#include "Cloud/CloudEditor.h"
#include "Cloud/FakeWebService.h"
#include "Cloud/VantrelAccount.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Core/SettingsStore.h"
#include "Platform/Secrets/Keychain.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <functional>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::CloudEditor {
inline void PrintTo(const Failure& f, std::ostream* os) { *os << "Failure(" << f.errorDescription() << ")"; }
}  // namespace vantrel::CloudEditor

namespace vantrel::test {

// Turns the event loop until `done` holds or a wide wall-clock bound passes.
bool waitUntil(const std::function<bool()>& done, int boundMs = 20000);
// Turns the event loop for queued work that is already due.
void settle();

// A keyring service name no other test uses.
QString uniqueService();

class CloudTest : public ::testing::Test {
protected:
    CloudTest();
    ~CloudTest() override;

    // An account over this test's keyring item, restored from it.
    std::unique_ptr<VantrelAccount> makeAccount();
    // The same, after storing a session whose token lives `secondsLeft` more seconds.
    std::unique_ptr<VantrelAccount> signedIn(double secondsLeft = 3600);
    // A session whose token lives `secondsLeft` more seconds of virtual time.
    VantrelAccount::Stored session(double secondsLeft, std::string suffix = "1") const;
    // Writes the keyring item's text directly and waits for it.
    void putItem(const QString& text);
    std::optional<QString> readItem();
    // The item as another program sees it; none when it has none.
    std::optional<QString> secretToolLookup() const;
    // A token request answer: both tokens and an optional "expires_in".
    static FakeWebService::Reply tokenAnswer(const std::string& id, const std::string& refresh,
                                             const char* expiresIn = "3600");

    static constexpr const char* tokenPath = "v1/token";

    // The wall clock moves with the virtual scheduler.
    double wallNow() const { return 1'750'000'000.0 + scheduler_.now(); }
    // Lets the sign-in poll's 2 s wait pass; false when nothing waits.
    bool passPollWait();

    bool cleanUp_ = true;  // false when the test's keyring cannot answer
    QTemporaryDir dir_;
    FakeWebService web_;
    VirtualScheduler scheduler_;
    SettingsStore settings_;
    Keychain keychain_;
    std::vector<QUrl> opened_;
};

}  // namespace vantrel::test
