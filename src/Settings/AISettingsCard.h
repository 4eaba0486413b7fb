#pragma once
// The settings window's card for the Vantrel account: sign in through the
// browser, the signed-in address and AI credit balance, buying more credits
// and signing out. It follows the account and asks for a fresh balance each
// time it is shown.
#include "Design/VCard.h"

namespace vantrel {

class VantrelAccount;
class VBtn;
class VHint;

class AISettingsCard : public VCard {
    Q_OBJECT
public:
    explicit AISettingsCard(VantrelAccount& account, QWidget* parent = nullptr);

    // The texts the card shows now, top to bottom (for tests and screen readers).
    QStringList texts() const;
    VBtn* signInButton() const { return signIn_; }
    VBtn* signOutButton() const { return signOut_; }
    VBtn* buyButton() const { return buy_; }
    VBtn* refreshButton() const { return refresh_; }

    // The texts of the chip row for a balance.
    static QStringList chipTexts(const struct AICredits& credits);

protected:
    void showEvent(QShowEvent*) override;

private:
    void rebuild();

    VantrelAccount& account_;
    QWidget* body_ = nullptr;
    VBtn* signIn_ = nullptr;
    VBtn* signOut_ = nullptr;
    VBtn* buy_ = nullptr;
    VBtn* refresh_ = nullptr;
};

}  // namespace vantrel
