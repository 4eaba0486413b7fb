/*
 * Reads, writes and removes secrets without blocking the caller, by handing each request to
 * SecretServiceThread and bringing its answer back to the keychain's own thread. Replies arrive on
 * the secrets thread and pass through the shared Mailbox, which queues a closure on the owner;
 * only such closures touch memory_, so the map needs no lock. Values the keyring did not accept
 * stay in memory_, and reads fall back to them. A memory-only keychain skips the secrets thread
 * but still goes through the mailbox, so its callbacks also come later and in order.
 */
#include "Platform/Secrets/Keychain.h"

#include "Platform/Secrets/SecretServiceThread.h"

#include <QtCore/QMetaObject>

#include <mutex>

namespace vantrel {

// Lets the secrets thread hand a result back for as long as the keychain
// lives; the destructor closes it, so no answer reaches a destroyed object.
struct Keychain::Mailbox {
    std::mutex mutex;
    Keychain* owner = nullptr;

    // Holding the mutex while queueing keeps the destructor from finishing between the owner check
    // and the call. Qt discards calls still queued for a destroyed object, so closures posted here
    // may use a captured `this`. They run only once the owner's thread returns to its event loop.
    void post(std::function<void()> fn) {
        std::lock_guard lock(mutex);
        if (owner) QMetaObject::invokeMethod(owner, std::move(fn), Qt::QueuedConnection);
    }
};

Keychain::Keychain(QString service, double timeLimit, QObject* parent)
    : QObject(parent), service_(std::move(service)), timeLimit_(timeLimit), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->owner = this;
}

Keychain::~Keychain() {
    // Waits for a post in progress; later ones find no owner and do nothing. The guard unlocks at
    // the end of this body, before the mailbox_ member is released.
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->owner = nullptr;
}

std::unique_ptr<Keychain> Keychain::inMemory(QObject* parent) {
    // The service name and time limit go unused here, because each operation returns early once
    // memoryOnly_ is set.
    auto keychain = std::make_unique<Keychain>(defaultService, defaultTimeLimit, parent);
    keychain->memoryOnly_ = true;
    return keychain;
}

void Keychain::finish(const Done& done, Result result) {
    if (done) done(result);
}

void Keychain::read(const QString& account, Done done) {
    if (memoryOnly_) {
        mailbox_->post([this, account, done = std::move(done)] {
            auto kept = memory_.find(account);
            finish(done, Result{kept == memory_.end() ? std::nullopt : std::optional(kept->second), false});
        });
        return;
    }
    // A weak reference, so a request in flight does not keep the mailbox alive. `this` is captured
    // as well, but must not be used on the secrets thread, only inside the posted closure.
    std::weak_ptr<Mailbox> box = mailbox_;
    SecretServiceThread::lookup(service_.toStdString(), account.toStdString(), timeLimit_,
                                [this, box, account, done = std::move(done)](SecretServiceThread::Outcome outcome) {
                                    auto mailbox = box.lock();
                                    if (!mailbox) return;
                                    auto value = outcome.value ? std::optional(QString::fromStdString(*outcome.value))
                                                               : std::nullopt;
                                    const bool ok = outcome.ok;
                                    mailbox->post([this, account, done, ok, value = std::move(value)] {
                                        // A null value with ok true means the keyring answered and
                                        // has no such item. The fallback below can fill in the
                                        // value but leaves ok as it was, so a result may hold text
                                        // while keyringAvailable is false.
                                        Result result{value, ok};
                                        if (!value) {
                                            // Without the keyring (or when it lacks the item) a value
                                            // kept for this run still counts.
                                            auto kept = memory_.find(account);
                                            if (kept != memory_.end()) result.value = kept->second;
                                        }
                                        finish(done, result);
                                    });
                                });
}

void Keychain::write(const QString& value, const QString& account, Done done) {
    if (memoryOnly_) {
        mailbox_->post([this, account, value, done = std::move(done)] {
            memory_[account] = value;
            finish(done, Result{std::nullopt, false});
        });
        return;
    }
    std::weak_ptr<Mailbox> box = mailbox_;
    SecretServiceThread::replace(service_.toStdString(), account.toStdString(), value.toStdString(), timeLimit_,
                                 [this, box, account, value, done = std::move(done)](SecretServiceThread::Outcome o) {
                                     auto mailbox = box.lock();
                                     if (!mailbox) return;
                                     const bool ok = o.ok;
                                     mailbox->post([this, account, value, ok, done] {
                                         // Once the keyring holds the value, an older copy must
                                         // go, or a read after the item vanished from the keyring
                                         // would bring it back.
                                         if (ok) memory_.erase(account);
                                         else memory_[account] = value;
                                         finish(done, Result{std::nullopt, ok});
                                     });
                                 });
}

void Keychain::remove(const QString& account, Done done) {
    if (memoryOnly_) {
        mailbox_->post([this, account, done = std::move(done)] {
            memory_.erase(account);
            finish(done, Result{std::nullopt, false});
        });
        return;
    }
    std::weak_ptr<Mailbox> box = mailbox_;
    SecretServiceThread::clear(service_.toStdString(), account.toStdString(), timeLimit_,
                               [this, box, account, done = std::move(done)](SecretServiceThread::Outcome o) {
                                   auto mailbox = box.lock();
                                   if (!mailbox) return;
                                   const bool ok = o.ok;
                                   // Results arrive in the order asked, so the run's copy
                                   // goes here, after any earlier write kept it.
                                   mailbox->post([this, account, ok, done] {
                                       memory_.erase(account);
                                       finish(done, Result{std::nullopt, ok});
                                   });
                               });
}

}  // namespace vantrel
