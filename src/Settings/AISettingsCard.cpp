/*
 * Shows one of two layouts, chosen by whether the account has an email: address, balance and
 * purchase when signed in, or a hint and the sign-in button when signed out. Button clicks call
 * the account and change nothing in the card themselves. The account's change signals then lead to
 * rebuild(), which discards the whole body and makes a new one from the account's present state.
 * Button pointers obtained from the card are therefore good only until the next rebuild.
 */
#include "Settings/AISettingsCard.h"

#include "Cloud/VantrelAccount.h"
#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/Theme.h"
#include "Design/VBtn.h"
#include "Design/VChip.h"
#include "Design/SymbolGlyph.h"
#include "Design/ThemedLabel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

namespace {
// The site named in the signed-out hint.
constexpr const char* kSiteName = "vantrel.app";
QColor ink(const Tokens& t) { return t.ink; }
}  // namespace

AISettingsCard::AISettingsCard(VantrelAccount& account, QWidget* parent)
    : VCard(QStringLiteral("Vantrel account"), std::nullopt, 10, parent), account_(account) {
    followTheme(this, [this] { setBand(Theme::shared().accentSoft()); });
    // One loop can serve all five only while the signals share one type; a signal with other
    // arguments needs its own connect. Several in a row cost several rebuilds, and the last one
    // has read the newest state.
    for (auto signal :
         {&VantrelAccount::emailChanged, &VantrelAccount::creditsChanged, &VantrelAccount::packCreditsChanged,
          &VantrelAccount::signingInChanged, &VantrelAccount::lastErrorChanged})
        connect(&account_, signal, this, &AISettingsCard::rebuild);
    rebuild();
}

// A total of 120 with 20 of 100 monthly credits left and a bonus of 100 gives "120 AI credits",
// "20/100 this month" and "+100 extra". The total is there even at 0; a limit or bonus below 1
// drops its chip.
QStringList AISettingsCard::chipTexts(const AICredits& c) {
    QStringList out{QString::number(c.total) + QStringLiteral(" AI credits")};
    if (c.monthlyLimit >= 1)
        out << QString::number(c.monthlyLeft) + '/' + QString::number(c.monthlyLimit) + QStringLiteral(" this month");
    if (c.bonus >= 1) out << '+' + QString::number(c.bonus) + QStringLiteral(" extra");
    return out;
}

void AISettingsCard::rebuild() {
    // The card is small: it is made again whenever what it shows changes.
    if (body_) {
        // deleteLater() waits for the event loop, so the old body has to leave the layout and be
        // hidden now, or it would show together with the new one.
        contentLayout()->removeWidget(body_);
        body_->hide();
        body_->deleteLater();  // a button of it may be the one calling
    }
    // Each branch below sets only its own buttons; the rest must read as null and not point into
    // the body just given up for deletion.
    signIn_ = signOut_ = buy_ = refresh_ = nullptr;
    body_ = new QWidget;
    auto* v = new QVBoxLayout(body_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    if (const auto& email = account_.email()) {
        auto* who = new QHBoxLayout;
        who->setSpacing(8);
        who->addWidget(new SymbolGlyph(QStringLiteral("person.crop.circle.fill"), 16, ink, SymbolGlyph::lineFrame(16)));
        auto* address = new ThemedLabel(*email, DesignFonts::manrope(13, QFont::DemiBold), ink);
        address->setMinimumScale(0.99);
        who->addWidget(address, 1);
        signOut_ =
            new VBtn({.title = QStringLiteral("Sign out"), .variant = VButtonVariant::white, .size = VButtonSize::xs},
                     [this] { account_.signOut(); });
        who->addWidget(signOut_);
        v->addLayout(who);

        // The balance may be unknown although an address is there; then the chips are left out but
        // the row of actions stays.
        if (const auto& credits = account_.credits()) {
            auto* chips = new QHBoxLayout;
            chips->setSpacing(6);
            bool first = true;
            for (const QString& text : chipTexts(*credits)) {
                ChipStyle style{text, {}, {}, true, 26};
                if (first) style.systemImage = QStringLiteral("wand.and.stars");
                first = false;
                auto* chip = new VChip(style);
                chip->setAccessibleName(text);
                chips->addWidget(chip);
            }
            chips->addStretch(1);
            v->addLayout(chips);
        }

        auto* actions = new QHBoxLayout;
        actions->setSpacing(8);
        buy_ = new VBtn({.title = QStringLiteral("Get ") + QString::number(account_.packCredits()) +
                                  QStringLiteral(" more credits"),
                         .systemImage = QStringLiteral("plus.circle"),
                         .variant = VButtonVariant::white,
                         .size = VButtonSize::xs},
                        [this] { account_.buyCredits(); });
        actions->addWidget(buy_);
        actions->addStretch(1);
        refresh_ = new VBtn({.systemImage = QStringLiteral("arrow.clockwise"),
                             .variant = VButtonVariant::white,
                             .size = VButtonSize::xs,
                             .help = QStringLiteral("Refresh credits")},
                            [this] { account_.refreshCredits(); });
        refresh_->setAccessibleName(QStringLiteral("Refresh credits"));
        actions->addWidget(refresh_);
        v->addLayout(actions);
    } else {
        v->addWidget(new VHint(QStringLiteral("Sign in with your ") + QLatin1String(kSiteName) +
                                   QStringLiteral(" account to use AI Edit. One credit covers 5 minutes of video."),
                               11));
        const bool waiting = account_.signingIn();
        signIn_ = new VBtn(
            {.title = waiting ? QStringLiteral("Waiting for the browser…") : QStringLiteral("Sign in to Vantrel"),
             .systemImage = QStringLiteral("person.crop.circle"),
             .variant = VButtonVariant::accent,
             .size = VButtonSize::sm},
            [this] {
                // Asked at the click, not taken from waiting above, so the same button cancels a
                // sign-in under way and otherwise starts one.
                if (account_.signingIn()) account_.cancelSignIn();
                else account_.signIn();
            });
        signIn_->setAccessibleName(signIn_->options().title.value_or(QString()));
        v->addWidget(signIn_, 0, Qt::AlignLeft);
    }
    if (const auto& error = account_.lastError()) v->addWidget(new VHint(*error, 10.5));
    addWidget(body_);
}

// findChildren() goes through the tree in the order the widgets were attached, which is the order
// in which rebuild() adds its rows.
QStringList AISettingsCard::texts() const {
    QStringList out;
    if (!body_) return out;
    for (QWidget* w : body_->findChildren<QWidget*>()) {
        if (auto* l = qobject_cast<ThemedLabel*>(w)) out << l->text();
        else if (auto* h = qobject_cast<VHint*>(w)) out << h->text();
        else if (auto* c = qobject_cast<VChip*>(w)) out << c->chipStyle().text;
        else if (auto* b = qobject_cast<VBtn*>(w)) {
            // The refresh button has only an icon and an accessible name, so it adds no text.
            if (b->options().title) out << *b->options().title;
        }
    }
    return out;
}

void AISettingsCard::showEvent(QShowEvent* e) {
    VCard::showEvent(e);
    // A fresh balance each time the card is shown; signed out this asks nothing.
    account_.refreshCredits();
}

}  // namespace vantrel
