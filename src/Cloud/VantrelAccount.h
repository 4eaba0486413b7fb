#pragma once
// The user's account with the Vantrel web service: whether and as whom the
// user is signed in, the tokens that authorise calls to the service (never
// exposed, only handed out through idToken()), the credit balance and pack
// offer the service reports, and the state of a browser sign-in.
//
// The signed-in session is kept across launches in one keyring item (service
// "app.vantrel.mac", account "vantrel-session"). All state lives on the main
// thread; network and keyring work runs elsewhere and comes back here. Each
// observed value announces itself only when it really changes.
#include "Cloud/AICredits.h"
#include "Platform/Core/Scheduler.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class Keychain;
class SettingsStore;
namespace ServiceAddress {
struct Checked;
}

class VantrelAccount : public QObject {
    Q_OBJECT
public:
    // The signed-in session as the keyring item holds it (Base64 of its JSON).
    struct Stored {
        std::string idToken;
        std::string refreshToken;
        double idTokenExp{};  // seconds since 2001-01-01 00:00:00 UTC, margin included
        std::string apiKey;
        std::string uid;
        std::optional<std::string> email;
        bool operator==(const Stored&) const = default;

        // The keyring item's text, and back; none when the text is not strict
        // Base64 of a JSON object with every required key.
        std::string encode() const;
        static std::optional<Stored> decode(const std::string& itemText);
    };

    // What the account works with; the application uses the real ones.
    struct Services {
        Keychain* keychain = nullptr;       // not owned
        SettingsStore* settings = nullptr;  // holds "secureTokenURL"
        Scheduler* scheduler = nullptr;     // the sign-in poll's waits; not owned
        std::function<double()> wallClock;  // seconds since 1970; the system clock when empty
        std::function<void(const QUrl&)> openBrowser;
    };

    static constexpr const char* sessionAccount = "vantrel-session";
    static constexpr const char* builtInAppURL = "https://vantrel.app/";
    static constexpr const char* tokenURLKey = "secureTokenURL";
    static constexpr const char* builtInTokenURL = "https://securetoken.googleapis.com/v1/token";
    // Seconds between 1970-01-01 and 2001-01-01, the origin of idTokenExp.
    static constexpr double referenceDateOffset = 978307200.0;

    static VantrelAccount& shared();

    // An account over its own services; for tests and tools. It starts
    // restoring the stored session at once.
    explicit VantrelAccount(Services services, QObject* parent = nullptr);
    ~VantrelAccount() override;

    // The web service's base address: VANTREL_APP_URL exactly as set (read on
    // every use), else the built-in site root. An address that is not https
    // (or http to this computer) is refused with a message.
    static ServiceAddress::Checked appURL();

    // Observed values.
    const std::optional<QString>& email() const { return email_; }
    const std::optional<QString>& uid() const { return uid_; }
    bool signingIn() const { return signingIn_; }
    const std::optional<AICredits>& credits() const { return credits_; }
    const std::optional<QString>& packProductID() const { return packProductID_; }
    int64_t packCredits() const { return packCredits_; }
    int64_t secondsPerCredit() const { return secondsPerCredit_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    // False while no keyring answers: a session is then kept for this run only.
    bool keyringAvailable() const { return keyringAvailable_; }

    // False until the restore has read the keyring; idToken() and
    // refreshCredits() wait for it themselves, so a launch-time credits
    // refresh can be started at once.
    bool isSignedIn() const { return stored_.has_value(); }
    // True until the stored session has been read from the keyring.
    bool restoring() const { return restoring_; }
    // True while the keyring is being read at launch or written (a save of
    // the session, or its removal at sign-out): quitting waits for it.
    bool keyringBusy() const { return restoring_ || keyringWrites_ > 0; }

    void signOut();

    // Browser sign-in: opens the service's page and polls every 2 s for up to
    // 300 s for the session of this sign-in's code.
    void signIn();
    void cancelSignIn();

    // The ID token to send, refreshed first when it has expired (or when
    // forced); none when nobody is signed in or a rejected refresh has just
    // signed the user out. `done` runs on the main thread, at once when the
    // answer is known, and not at all once `context` is destroyed. Callers
    // that find the token expired at the same time share one refresh.
    using TokenDone = std::function<void(std::optional<std::string>)>;
    void idToken(bool forceRefresh, QObject* context, TokenDone done);

    // Fetches the balance and pack offer; failures are silent. `done`, when
    // given, runs once the refresh has ended either way.
    void refreshCredits(std::function<void()> done = {});
    // Credits an edit of a recording `duration` seconds long costs (at least 1).
    int64_t creditsFor(double duration) const;
    // Opens the checkout of the offered pack, or the price page.
    void buyCredits();

    // The AI edit planner stores the balance a started job reports.
    void setCredits(std::optional<AICredits> credits);

signals:
    void emailChanged();
    void uidChanged();
    void signingInChanged();
    void creditsChanged();
    void packProductIDChanged();
    void packCreditsChanged();
    void secondsPerCreditChanged();
    void lastErrorChanged();
    void keyringAvailableChanged();
    void restored();
    // keyringBusy() turned false.
    void keyringSettled();

private:
    struct TokenWaiter {
        QPointer<QObject> context;
        TokenDone done;
    };

    void restore();
    void setStored(std::optional<Stored> stored);
    void saveSession();
    void noteKeyring(bool available);
    void setEmail(std::optional<QString> v);
    void setUid(std::optional<QString> v);
    void setSigningIn(bool v);
    void setPackProductID(std::optional<QString> v);
    void setPackCredits(int64_t v);
    void setSecondsPerCredit(int64_t v);
    void setLastError(std::optional<QString> v);

    // The running sign-in: its one-time code, its deadline on the
    // scheduler's clock and the wait it is in. Destroying it cancels the wait
    // and abandons its request, so a late answer is never acted on.
    class SignInTask : public QObject {
    public:
        using QObject::QObject;
        ~SignInTask() override;
        std::string code;
        std::filesystem::path page;  // the private page that forwards to the sign-in address; removed with the task
        double deadline{};
        TaskHandle wait;
    };
    void pollAfterWait(SignInTask* task);
    void poll(SignInTask* task);
    void endSignIn(SignInTask* task, bool timedOut);
    double wallNow() const;

    struct Refresh {
        uint64_t generation;  // the session it refreshes
        std::vector<TokenWaiter> waiters;
    };
    void startRefresh(std::shared_ptr<Refresh> refresh, Stored copy);
    QUrl tokenURL(const std::string& apiKey) const;

    void applyCreditsAnswer(const Json& answer);

    Services services_;
    std::optional<QString> email_, uid_;
    bool signingIn_ = false;
    std::optional<AICredits> credits_;
    std::optional<QString> packProductID_;
    int64_t packCredits_ = 20;
    int64_t secondsPerCredit_ = 300;
    std::optional<QString> lastError_;
    bool keyringAvailable_ = true;

    std::optional<Stored> stored_;
    uint64_t generation_ = 0;  // counts every change of the stored session
    bool restoring_ = true;
    int keyringWrites_ = 0;
    std::vector<std::function<void()>> afterRestore_;
    QPointer<SignInTask> signInTask_;  // the running poll; destroying it cancels it
    // The token refresh in flight for the stored session, if any.
    std::shared_ptr<Refresh> refresh_;
};

}  // namespace vantrel
