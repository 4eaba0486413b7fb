/*
 * Holds the signed-in session, mirrors it to one keyring item and announces changes of the
 * observed values. The constructor starts restore(), whose answer passes through Stored::decode()
 * to setStored(). setStored() changes memory only, so a lasting change also needs saveSession()
 * after it, as in signOut(). generation_ lets a late keyring answer be recognised as outdated, and
 * restoring_ together with keyringWrites_ tells when keyring work has settled.
 */
#include "Cloud/VantrelAccount.h"

#include "Cloud/ServiceAddress.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Core/SettingsStore.h"
#include "Platform/Secrets/Keychain.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtGui/QDesktopServices>

namespace vantrel {

// ---- The stored session ----

std::string VantrelAccount::Stored::encode() const {
    Json j{{"idToken", idToken},
           {"refreshToken", refreshToken},
           {"idTokenExp", idTokenExp},
           {"apiKey", apiKey},
           {"uid", uid}};
    // Left out when unknown; decode() reads it as optional, while a missing required key voids the
    // whole item.
    if (email) j["email"] = *email;
    const std::string text = j.dump();
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

std::optional<VantrelAccount::Stored> VantrelAccount::Stored::decode(const std::string& itemText) {
    // Demands whole groups of four characters before the decoder, itself set to stop at the first
    // bad character, sees the text.
    if (itemText.empty() || itemText.size() % 4 != 0) return std::nullopt;
    auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(itemText), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const Json j = JsonRead::parseDocument(std::string_view(decoded.decoded.constData(), decoded.decoded.size()));
    if (!j.is_object()) return std::nullopt;
    try {
        Stored s;
        s.idToken = JsonRead::requiredString(j, "idToken");
        s.refreshToken = JsonRead::requiredString(j, "refreshToken");
        s.idTokenExp = JsonRead::requiredNumber(j, "idTokenExp");
        s.apiKey = JsonRead::requiredString(j, "apiKey");
        s.uid = JsonRead::requiredString(j, "uid");
        s.email = JsonRead::optionalString(j, "email");
        return s;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

// ---- The account ----

VantrelAccount& VantrelAccount::shared() {
    static Keychain* keychain = new Keychain();  // both live for the whole process
    // The empty wall clock makes wallNow() use the system time. The keychain must exist first,
    // since the constructor reads from it at once.
    static VantrelAccount* account =
        new VantrelAccount(Services{keychain, &SettingsStore::shared(), &Scheduler::system(), {}, [](const QUrl& url) {
                                        QDesktopServices::openUrl(url);
                                    }});
    return *account;
}

VantrelAccount::VantrelAccount(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
    restore();
}

VantrelAccount::~VantrelAccount() = default;

double VantrelAccount::wallNow() const {
    if (services_.wallClock) return services_.wallClock();
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

ServiceAddress::Checked VantrelAccount::appURL() {
    const char* name = "VANTREL_APP_URL";
    // A variable that is set but empty still counts as set: it is refused by the check and does
    // not fall back to the built-in address.
    const QString text = qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : QString(builtInAppURL);
    return ServiceAddress::check(text, name);
}

void VantrelAccount::restore() {
    QPointer<VantrelAccount> self(this);
    // Remembered before the read starts. A sign-out during the read raises generation_, so the
    // answer no longer matches and the old session is not brought back.
    const uint64_t generation = generation_;
    services_.keychain->read(sessionAccount, [self, generation](const Keychain::Result& result) {
        if (!self) return;
        self->noteKeyring(result.keyringAvailable);
        self->restoring_ = false;
        // A sign-in or sign-out that happened meanwhile wins over the old item.
        // An unreadable item is left where it is: the next sign-in replaces it.
        if (generation == self->generation_ && result.value) {
            if (auto stored = Stored::decode(result.value->toStdString())) self->setStored(std::move(stored));
        }
        // Moved out first, so a callback that queues another one cannot disturb the loop.
        // restoring_ is already false here, so resumed callers see the restore as done.
        auto waiting = std::move(self->afterRestore_);
        for (auto& resume : waiting) resume();
        emit self->restored();
        // A slot of restored() may have destroyed the account, hence the new test of self. If a
        // save is still pending, its own callback sends the signal later.
        if (self && !self->keyringBusy()) emit self->keyringSettled();
    });
}

void VantrelAccount::setStored(std::optional<Stored> stored) {
    // The session and its generation change before any signal goes out, so slots see the new
    // state. The email is announced before uid_ is updated, so an emailChanged slot still reads
    // the previous uid.
    stored_ = std::move(stored);
    ++generation_;
    setEmail(stored_ && stored_->email ? std::optional(QString::fromStdString(*stored_->email)) : std::nullopt);
    setUid(stored_ ? std::optional(QString::fromStdString(stored_->uid)) : std::nullopt);
}

void VantrelAccount::saveSession() {
    QPointer<VantrelAccount> self(this);
    // Counted before the keyring is called, so the matching decrement is right even if the answer
    // came at once. Two overlapping saves go 2, 1, 0 and signal only at 0, and not while the
    // restore is still reading.
    ++keyringWrites_;
    auto noted = [self](const Keychain::Result& result) {
        if (!self) return;
        self->noteKeyring(result.keyringAvailable);
        if (--self->keyringWrites_ == 0 && !self->keyringBusy()) emit self->keyringSettled();
    };
    if (stored_) {
        try {
            // encode() runs before the write begins, so when it throws, noted has not been handed
            // over and the removal below uses it once.
            services_.keychain->write(QString::fromStdString(stored_->encode()), sessionAccount, noted);
            return;
        } catch (const std::exception&) {
            // A text that JSON cannot hold: the item goes, as when signed out.
        }
    }
    services_.keychain->remove(sessionAccount, noted);
}

void VantrelAccount::signOut() {
    // The session must be cleared before saveSession(), which removes the item only when it finds
    // stored_ empty or unencodable.
    setStored(std::nullopt);
    setCredits(std::nullopt);
    saveSession();
}

// ---- Observed values ----

void VantrelAccount::noteKeyring(bool available) {
    if (available == keyringAvailable_) return;
    keyringAvailable_ = available;
    emit keyringAvailableChanged();
}

void VantrelAccount::setEmail(std::optional<QString> v) {
    // The setters here share this pattern: an equal value returns silently, and a new one is
    // stored before the signal so that slots read it.
    if (v == email_) return;
    email_ = std::move(v);
    emit emailChanged();
}

void VantrelAccount::setUid(std::optional<QString> v) {
    if (v == uid_) return;
    uid_ = std::move(v);
    emit uidChanged();
}

void VantrelAccount::setSigningIn(bool v) {
    if (v == signingIn_) return;
    signingIn_ = v;
    emit signingInChanged();
}

void VantrelAccount::setCredits(std::optional<AICredits> v) {
    if (v == credits_) return;
    credits_ = v;
    emit creditsChanged();
}

void VantrelAccount::setPackProductID(std::optional<QString> v) {
    if (v == packProductID_) return;
    packProductID_ = std::move(v);
    emit packProductIDChanged();
}

void VantrelAccount::setPackCredits(int64_t v) {
    if (v == packCredits_) return;
    packCredits_ = v;
    emit packCreditsChanged();
}

void VantrelAccount::setSecondsPerCredit(int64_t v) {
    if (v == secondsPerCredit_) return;
    secondsPerCredit_ = v;
    emit secondsPerCreditChanged();
}

void VantrelAccount::setLastError(std::optional<QString> v) {
    if (v == lastError_) return;
    lastError_ = std::move(v);
    emit lastErrorChanged();
}

}  // namespace vantrel
