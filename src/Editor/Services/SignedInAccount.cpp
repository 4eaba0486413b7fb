/*
 * Passes a credit refresh to the account's own thread through its event queue, so the caller
 * returns before it runs.
 */
#include "Editor/Services/SignedInAccount.h"

#include "Cloud/VantrelAccount.h"

#include <QtCore/QPointer>

namespace vantrel {

void SignedInAccount::refreshCredits(std::function<void()> done) {
    QPointer<VantrelAccount> account(&account_);
    QMetaObject::invokeMethod(
        &account_,
        [account, done] {
            if (account) account->refreshCredits(done);
        },
        Qt::QueuedConnection);
}

}  // namespace vantrel
