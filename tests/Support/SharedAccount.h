#pragma once
// The application-wide account reads its session from the keyring as soon as
// something asks for it (the AI edit panel does, when no account is handed
// in). A test program lets that read end before it exits, as the application
// does when it quits: a keyring call cut off by the process's exit crashes in
// the secrets library's own thread.
#include "Cloud/VantrelAccount.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

namespace vantrel::test {

inline void settleSharedAccount() {
    VantrelAccount& account = VantrelAccount::shared();
    if (!account.keyringBusy()) return;
    QEventLoop loop;
    QObject::connect(&account, &VantrelAccount::keyringSettled, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace vantrel::test
