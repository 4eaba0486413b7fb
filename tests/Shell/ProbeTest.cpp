// The permissions card and the probe behind it: private X servers with and
// without the extensions recording needs, a display that does not answer, a
// capture program that is missing, a Wayland session without X, and the
// card's poll, which never starts the capture program.
#include "ShellTestSupport.h"

#include "Design/VBtn.h"
#include "Design/VChip.h"
#include "Home/CaptureProbe.h"
#include "Home/PermissionsCard.h"
#include "Support/XvfbFixture.h"

#include <QtCore/QFile>

#include <gmock/gmock.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

using Problem = CaptureProbe::Problem;

// A stand-in for the capture program that leaves a mark each time it runs.
std::string markingProgram(const TempDir& dir) {
    const std::string path = dir.file("recorder.sh");
    std::ofstream(path) << "#!/bin/sh\necho run >> '" << dir.file("runs") << "'\n";
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QProcessEnvironment environment(const std::string& display, const std::string& program) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("WAYLAND_DISPLAY");
    env.remove("XDG_SESSION_TYPE");
    env.insert("DISPLAY", QString::fromStdString(display));
    env.insert("VANTREL_RECORDER", QString::fromStdString(program));
    return env;
}

bool probeOnce(CaptureProbe& probe) {
    const int before = probe.completed();
    probe.check();
    return pumpUntil([&] { return probe.completed() > before; });
}

}  // namespace

TEST(CaptureProbe, AsksTheDisplayItselfAndNamesWhatStandsInTheWay) {
    TempDir dir;
    const std::string program = markingProgram(dir);
    XvfbServer full, noCursor({"-extension", "XFIXES"}), noSharedMemory({"-extension", "MIT-SHM"});
    ASSERT_TRUE(full.ok() && noCursor.ok() && noSharedMemory.ok());
    struct Row {
        const char* name;
        QProcessEnvironment env;
        bool screen, clicks;
        Problem problem;
        std::string says;  // in the card's explanation
    };
    QProcessEnvironment wayland = environment("", program);
    wayland.remove("DISPLAY");
    wayland.insert("WAYLAND_DISPLAY", "wayland-0");
    const Row rows[] = {
        {"everything", environment(full.display(), program), true, true, Problem::none, ""},
        {"no cursor extension", environment(noCursor.display(), program), false, true, Problem::none, "XFixes"},
        {"no shared memory", environment(noSharedMemory.display(), program), false, true, Problem::none, "MIT-SHM"},
        {"no X server there", environment(":9999", program), false, false, Problem::noDisplay,
         "can't reach the X display (:9999"},
        {"no capture program", environment(full.display(), dir.file("gone/vantrel-recorder")), false, false,
         Problem::missingProgram, "capture program is missing (" + dir.file("gone/vantrel-recorder")},
        {"Wayland without X", wayland, false, false, Problem::wayland, "This is a Wayland session"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CaptureProbe probe;
        probe.setEnvironment(row.env);
        ASSERT_TRUE(probeOnce(probe));
        ASSERT_TRUE(probe.result());
        EXPECT_EQ(probe.result()->screen, row.screen);
        EXPECT_EQ(probe.result()->clicks, row.clicks);
        EXPECT_EQ(probe.result()->problem, row.problem) << probe.result()->error.toStdString();
        PermissionsCard card(probe, world().clock);
        card.resize(360, 300);
        card.show();
        settle(0.05);
        EXPECT_EQ(card.showsConfirmation(), row.screen && row.clicks);
        if (!row.screen) {
            card.screenRow()->grantButton()->click();
            EXPECT_TRUE(card.screenRow()->explanationShown());
            EXPECT_THAT(card.screenRow()->explanation().toStdString(), ::testing::HasSubstr(row.says));
        }
        card.hide();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "runs")) << "asking started the capture program";
}

TEST(PermissionsCard, RowsFollowThePollAndBothOnShrinkToOneLine) {
    TempDir dir;
    const std::string program = markingProgram(dir);
    XvfbServer noCursor({"-extension", "XFIXES"}), full;
    ASSERT_TRUE(noCursor.ok() && full.ok());
    CaptureProbe probe;
    probe.setEnvironment(environment(noCursor.display(), program));
    PermissionsCard card(probe, world().clock);
    card.resize(360, 300);
    card.show();
    ASSERT_TRUE(pumpUntil([&] { return probe.completed() == 1; }));
    EXPECT_EQ(card.ticks(), 1);
    EXPECT_FALSE(card.showsConfirmation());
    EXPECT_FALSE(card.screenRow()->granted());
    EXPECT_FALSE(card.screenRow()->grantButton()->isHidden());
    EXPECT_TRUE(card.clicksRow()->granted());
    EXPECT_FALSE(card.clicksRow()->onChip()->isHidden());
    EXPECT_TRUE(card.clicksRow()->grantButton()->isHidden());

    // "Grant" explains (nothing can be granted from here) and asks again at once.
    card.screenRow()->grantButton()->click();
    EXPECT_TRUE(card.screenRow()->explanationShown());
    EXPECT_TRUE(card.screenRow()->explanation().contains("XFixes"));
    ASSERT_TRUE(pumpUntil([&] { return probe.completed() == 2; }));

    // The user moves to a display that has it all; the next poll, 2 s later, finds it.
    probe.setEnvironment(environment(full.display(), program));
    world().clock.advance(PermissionsCard::pollInterval);
    EXPECT_EQ(card.ticks(), 2);
    ASSERT_TRUE(pumpUntil([&] { return probe.completed() == 3; }));
    EXPECT_TRUE(card.showsConfirmation());

    // And when it goes away again, the rows come back.
    probe.setEnvironment(environment(noCursor.display(), program));
    world().clock.advance(PermissionsCard::pollInterval);
    ASSERT_TRUE(pumpUntil([&] { return probe.completed() == 4; }));
    EXPECT_FALSE(card.showsConfirmation());
    EXPECT_FALSE(card.screenRow()->grantButton()->isHidden());

    // A hidden card asks nothing.
    card.hide();
    world().clock.advance(10);
    EXPECT_EQ(card.ticks(), 3);
    EXPECT_FALSE(std::filesystem::exists(dir / "runs")) << "the poll started the capture program";
}
