#pragma once
// Tells the user whether this computer lets Vantrel record the screen and see
// clicks, and explains what to change when it does not. It asks the display
// again every 2 seconds while it is shown (a short question the application
// asks itself), so a change made outside Vantrel shows up without a click.
// With both in place it shrinks to a single confirming line.
#include "Platform/Core/Scheduler.h"

#include <QtWidgets/QWidget>

class QStackedLayout;

namespace vantrel {

class CaptureProbe;
class ThemedLabel;
class VBtn;
class VCard;
class VChip;
class VHint;

class PermissionRow : public QWidget {
    Q_OBJECT
public:
    PermissionRow(const QString& symbol, const QString& title, const QString& detail, QWidget* parent = nullptr);
    void setGranted(bool granted);
    bool granted() const { return granted_; }
    // The explanation shown after "Grant", since nothing can be granted from here.
    void setExplanation(const QString& text);
    // Shows the explanation without waiting for "Grant".
    void showExplanation();
    QString explanation() const;
    bool explanationShown() const;
    VBtn* grantButton() const { return grant_; }
    VChip* onChip() const { return on_; }
    void setGrant(std::function<void()> grant) { grantAction_ = std::move(grant); }

private:
    bool granted_ = false;
    VChip* on_;
    VBtn* grant_;
    VHint* explanation_;
    std::function<void()> grantAction_;
};

class PermissionsCard : public QWidget {
    Q_OBJECT
public:
    PermissionsCard(CaptureProbe& probe, Scheduler& scheduler, QWidget* parent = nullptr);

    static constexpr double pollInterval = 2.0;

    bool showsConfirmation() const;
    PermissionRow* screenRow() const { return screen_; }
    PermissionRow* clicksRow() const { return clicks_; }
    // How many times the card has asked the probe.
    int ticks() const { return ticks_; }

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void tick();
    void refresh();

    CaptureProbe& probe_;
    Scheduler& scheduler_;
    TaskHandle poll_;
    int ticks_ = 0;
    QStackedLayout* stack_;
    QWidget* confirmation_;
    VCard* card_;
    PermissionRow* screen_;
    PermissionRow* clicks_;
};

}  // namespace vantrel
