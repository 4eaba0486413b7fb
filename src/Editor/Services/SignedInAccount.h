#pragma once
// The editor's account interface over the signed-in Vantrel account.
#include "Editor/Store/AIEditService.h"

namespace vantrel {

class VantrelAccount;

class SignedInAccount : public AccountService {
public:
    explicit SignedInAccount(VantrelAccount& account) : account_(account) {}
    // Runs on the account's thread, like every call into it.
    void refreshCredits(std::function<void()> done) override;

private:
    VantrelAccount& account_;
};

}  // namespace vantrel
