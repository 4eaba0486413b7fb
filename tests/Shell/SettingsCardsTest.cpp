// The settings window: its first-launch values, the accent and its Reset, the
// editor layout and tray icon toggles, and the account card signed out,
// signing in and signed in.
#include "ShellTestSupport.h"

#include "App/SettingsWindowController.h"
#include "Cloud/CloudTestSupport.h"
#include "Design/ColorText.h"
#include "Design/Theme.h"
#include "Design/VBtn.h"
#include "Design/VSegmented.h"
#include "Home/ToggleRow.h"
#include "Platform/Core/SettingsStore.h"
#include "Settings/AISettingsCard.h"
#include "Design/ColorWell.h"
#include "Settings/RecordingSettingsCard.h"
#include "Settings/SettingsView.h"
#include "Settings/ThemeTile.h"

#include <QtTest/QTest>
#include <QtWidgets/QMainWindow>

using namespace vantrel;
using namespace vantrel::test;

// Reads the shared window while it still holds its starting values; the next test changes the same
// window and ends with 30 fps stored, where this one expects 60.
TEST(SettingsWindow, FirstLaunchValuesAndAFixedSize) {
    launched();
    SettingsWindowController& c = SettingsWindowController::shared();
    EXPECT_EQ(c.view()->size(), QSize(640, 600));
    // Equal minimum and maximum sizes leave Qt no room to resize the window, which is what makes
    // its size fixed.
    EXPECT_EQ(c.window()->minimumSize(), c.window()->maximumSize());
    EXPECT_EQ(c.view()->studioToggle()->trailingText(), "On");
    EXPECT_EQ(c.recordingCard()->countdownToggle()->trailingText(), "On");
    EXPECT_EQ(c.recordingCard()->trayToggle()->trailingText(), "On");
    EXPECT_EQ(c.recordingCard()->fpsControl()->selection().toInt(), 60);
    EXPECT_EQ(SettingsView::versionText(), "Version 0.1.0");
    // The About note says what leaves the computer, and when.
    EXPECT_TRUE(SettingsView::aboutNote().contains("sent to the Vantrel web service"));
    EXPECT_FALSE(SettingsView::aboutNote().contains("nothing is uploaded"));
}

TEST(SettingsWindow, AccentResetEditorLayoutAndTrayIcon) {
    AppDelegate& d = launched();
    SettingsWindowController& c = SettingsWindowController::shared();
    SettingsView* v = c.view();
    SettingsStore& store = SettingsStore::shared();
    Theme& theme = Theme::shared();
    // A known preset with no override gives the colour that Reset must bring back at the end, and
    // explains why the Reset button starts hidden.
    theme.apply(Theme::Preset::vezar);
    const QColor presetAccent = theme.accent();
    EXPECT_TRUE(v->resetButton()->isHidden());

    theme.setAccent(QColor("#2563EB"), true);  // what a pick in the colour panel does
    EXPECT_FALSE(v->resetButton()->isHidden());
    EXPECT_EQ(v->accentWell()->colorText(), "#2563EB");
    // Another preset keeps the override.
    v->themeTiles()[1]->click();
    EXPECT_EQ(theme.preset(), Theme::Preset::violet);
    EXPECT_TRUE(v->themeTiles()[1]->isOn());
    // The preset has changed to violet, yet the accent is still the picked colour: an override
    // outranks the preset's own accent.
    EXPECT_EQ(hexString(theme.accent()), std::optional<QString>("#2563EB"));
    // Back to the first preset before Reset, because the accent then falls back to the current
    // preset's and presetAccent was read under that one.
    v->themeTiles()[0]->click();
    v->resetButton()->click();
    EXPECT_TRUE(v->resetButton()->isHidden());
    EXPECT_EQ(theme.accent(), presetAccent);
    // Reset removes the stored key; it does not save the preset's colour as a new override.
    EXPECT_FALSE(store.contains("accentOverride"));

    // The switch stands at On, so the first click stores "classic" and the second puts "studio"
    // back.
    v->studioToggle()->click();
    EXPECT_EQ(store.string("editorLayout"), std::optional<QString>("classic"));
    EXPECT_EQ(v->studioToggle()->trailingText(), "Off");
    EXPECT_FALSE(SettingsView::studioEditorStored(store));
    v->studioToggle()->click();
    EXPECT_EQ(store.string("editorLayout"), std::optional<QString>("studio"));

    // The tray item is null while the switch is off, so it is asked for again after each click and
    // no pointer to it is kept.
    ASSERT_NE(d.statusItem(), nullptr);
    c.recordingCard()->trayToggle()->click();
    EXPECT_EQ(store.boolean("showStatusItem"), std::optional<bool>(false));
    EXPECT_EQ(d.statusItem(), nullptr);
    c.recordingCard()->trayToggle()->click();
    EXPECT_NE(d.statusItem(), nullptr);

    // Starting from 60 makes the click on the left segment a real change, to 30, which must reach
    // both the recorder's options and the store.
    world().recorder->setFps(60);
    VSegmented* fps = c.recordingCard()->fpsControl();
    ASSERT_EQ(fps->segmentRects().size(), 2u);
    QTest::mouseClick(fps, Qt::LeftButton, {}, fps->segmentRects()[0].center().toPoint());
    EXPECT_EQ(world().recorder->options().fps, 30);
    EXPECT_EQ(store.number("fps"), std::optional<double>(30));
}

TEST(AccountCard, ChipsForEveryBalance) {
    struct Row {
        AICredits credits;
        QStringList chips;
    };
    // In {5, 3, 12, 15}, 3 of the month's 5 credits are left and 12 extra make 15 in all. The
    // total shows even at 0; the monthly chip goes when the allowance is 0, and the extra chip
    // when there are no extras.
    const Row rows[] = {
        {{0, 0, 0, 0}, {"0 AI credits"}},
        {{5, 3, 0, 3}, {"3 AI credits", "3/5 this month"}},
        {{5, 3, 12, 15}, {"15 AI credits", "3/5 this month", "+12 extra"}},
        {{0, 0, 1, 1}, {"1 AI credits", "+1 extra"}},
    };
    for (const Row& row : rows) EXPECT_EQ(AISettingsCard::chipTexts(row.credits), row.chips);
}

// Gives these tests a suite name of their own on top of the cloud fixture's accounts, web log and
// list of opened pages.
class AccountCardTest : public CloudTest {};

TEST_F(AccountCardTest, SignedOutSigningInAndSignedIn) {
    auto account = makeAccount();
    AISettingsCard card(*account);
    card.show();
    EXPECT_EQ(card.texts(), (QStringList{"Sign in with your vantrel.app account to use AI Edit. One credit covers 5 "
                                         "minutes of video.",
                                         "Sign in to Vantrel"}));
    // Shown while signed out, the card asks the service nothing.
    EXPECT_TRUE(web_.log().empty());

    card.signInButton()->click();
    ASSERT_TRUE(account->signingIn());
    EXPECT_TRUE(card.texts().contains("Waiting for the browser…"));
    EXPECT_EQ(opened_.size(), 1u);
    // The same button cancels while the sign-in waits: a second click ends it and brings the first
    // label back.
    card.signInButton()->click();
    EXPECT_FALSE(account->signingIn());
    EXPECT_EQ(card.texts().last(), "Sign in to Vantrel");

    auto signedInAccount = signedIn();
    AISettingsCard in(*signedInAccount);
    // No known balance shows no chips, unlike a balance of zero, which reads "0 AI credits".
    signedInAccount->setCredits(std::nullopt);
    EXPECT_EQ(in.texts(), (QStringList{"user1@example.com", "Sign out", "Get 20 more credits"}));
    // The card follows its account: setting the credits is enough to change its texts. With no
    // extras, 2 of 5 gives just two chips, placed before the button for more credits.
    signedInAccount->setCredits(AICredits{5, 2, 0, 2});
    EXPECT_EQ(in.texts(),
              (QStringList{"user1@example.com", "Sign out", "2 AI credits", "2/5 this month", "Get 20 more credits"}));
    in.signOutButton()->click();
    EXPECT_EQ(in.texts().last(), "Sign in to Vantrel");
}
