#pragma once
// Text items in the user's keyring, one per (service, account) pair, stored as
// generic passwords of the Secret Service.
//
// Every operation runs asynchronously on the secrets thread with a time limit,
// so a frozen or missing Secret Service never blocks the caller; the result
// comes back on the thread that owns this object. When no Secret Service
// answers, the items live in this object's memory for the rest of the run and
// results say so (keyringAvailable false); they are never written to a file.
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vantrel {

class Keychain : public QObject {
    Q_OBJECT
public:
    static constexpr const char* defaultService = "app.vantrel.mac";
    static constexpr double defaultTimeLimit = 10.0;  // seconds

    struct Result {
        std::optional<QString> value;  // read: the item's text, none when there is none
        bool keyringAvailable = true;  // false: the Secret Service did not answer in time or refused
    };
    using Done = std::function<void(const Result&)>;

    explicit Keychain(QString service = defaultService, double timeLimit = defaultTimeLimit, QObject* parent = nullptr);
    ~Keychain() override;

    // A keychain that never asks the Secret Service: its items live in its own
    // memory and every result says no keyring answered. For runs that must
    // not read or prompt for the user's keyring (snapshot mode).
    static std::unique_ptr<Keychain> inMemory(QObject* parent = nullptr);

    const QString& service() const { return service_; }

    // Each operation calls `done` once, later, on this object's thread; never
    // when this object was destroyed first. Operations run in the order asked.
    void read(const QString& account, Done done);
    // Deletes the account's items first, then adds one holding `value`.
    void write(const QString& value, const QString& account, Done done);
    // Deleting a missing item is harmless.
    void remove(const QString& account, Done done);

private:
    struct Mailbox;
    void finish(const Done& done, Result result);

    QString service_;
    double timeLimit_;
    std::shared_ptr<Mailbox> mailbox_;
    // Items kept for this run while no Secret Service answers.
    std::map<QString, QString> memory_;
    bool memoryOnly_ = false;
};

}  // namespace vantrel
