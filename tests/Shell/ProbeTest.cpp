// The permissions card and the capture program's probe behind it: what the
// probe line means, the real capture program on the test X server, a Wayland
// session without X, a program that is missing, and the card's poll.
#include "ShellTestSupport.h"

#include "Design/VBtn.h"
#include "Design/VChip.h"
#include "Home/CaptureProbe.h"
#include "Home/PermissionsCard.h"

#include <QtCore/QFile>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// A capture program that only answers the probe, with the given line.
std::string probeProgram(const TempDir& dir, const std::string& line) {
    const std::string path = dir.file("probe.sh");
    std::ofstream(path) << "#!/bin/sh\necho '" << line << "'\n";
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

bool probeOnce(CaptureProbe& probe) {
    const int before = probe.completed();
    probe.check();
    return pumpUntil([&] { return probe.completed() > before; });
}

}  // namespace

TEST(CaptureProbe, ReadsTheProbeLine) {
    struct Row {
        const char* output;
        bool parsed, screen, clicks, mic;
    };
    const Row rows[] = {
        {R"({"t":"probe","screenPreflight":true,"shareable":true,"displays":1,"shareableError":"","mic":"authorized","accessibility":true})",
         true, true, true, true},
        {R"({"t":"probe","screenPreflight":true,"shareable":false,"displays":0,"shareableError":"no monitors","mic":"denied","accessibility":false})",
         true, false, false, false},
        {"warming up\n{\"t\":\"probe\",\"screenPreflight\":false,\"shareable\":true,\"accessibility\":true}\n", true,
         false, true, false},
        {R"({"t":"ready"})", false, false, false, false},
        {"", false, false, false, false},
        {"{\"t\":\"probe\",", false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.output);
        const auto r = CaptureProbe::parse(row.output);
        ASSERT_EQ(r.has_value(), row.parsed);
        if (!r) continue;
        EXPECT_EQ(r->screen, row.screen);
        EXPECT_EQ(r->clicks, row.clicks);
        EXPECT_EQ(r->microphone, row.mic);
    }
}

TEST(CaptureProbe, TheRealCaptureProgramFindsTheTestDisplay) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the X server scripts/test starts";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTREL_RECORDER", VANTREL_BIN_DIR "/vantrel-recorder");
    CaptureProbe probe;
    probe.setEnvironment(env);
    ASSERT_TRUE(probeOnce(probe));
    ASSERT_TRUE(probe.result());
    EXPECT_TRUE(probe.result()->screen) << probe.result()->error.toStdString();
    EXPECT_TRUE(probe.result()->clicks);
    EXPECT_FALSE(probe.result()->waylandOnly);
}

TEST(CaptureProbe, WaylandWithoutXAndAMissingProgramFindNothing) {
    QProcessEnvironment env;
    env.insert("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_TRUE(CaptureProbe::waylandWithoutX(env));
    env.insert("DISPLAY", ":0");
    EXPECT_FALSE(CaptureProbe::waylandWithoutX(env));

    // The process's own environment is left alone: other threads may read it.
    QProcessEnvironment missingEnv = QProcessEnvironment::systemEnvironment();
    missingEnv.insert("VANTREL_RECORDER", "/nonexistent/vantrel-recorder");
    CaptureProbe missing;
    missing.setEnvironment(missingEnv);
    ASSERT_TRUE(probeOnce(missing));
    EXPECT_FALSE(missing.result()->screen);
    EXPECT_FALSE(missing.result()->clicks);
    EXPECT_FALSE(missing.result()->error.isEmpty());

    QProcessEnvironment waylandEnv = QProcessEnvironment::systemEnvironment();
    waylandEnv.insert("WAYLAND_DISPLAY", "wayland-0");
    waylandEnv.remove("DISPLAY");
    CaptureProbe wayland;
    wayland.setEnvironment(waylandEnv);
    ASSERT_TRUE(probeOnce(wayland));
    EXPECT_TRUE(wayland.result()->waylandOnly);
    EXPECT_FALSE(wayland.result()->screen);

    PermissionsCard card(wayland, world().clock);
    card.resize(360, 300);
    card.show();
    ASSERT_TRUE(pumpUntil([&] { return !wayland.running(); }));
    EXPECT_FALSE(card.showsConfirmation());
    card.screenRow()->grantButton()->click();
    EXPECT_TRUE(card.screenRow()->explanationShown());
    EXPECT_TRUE(card.screenRow()->explanation().contains("Wayland session without X11"));
}

TEST(PermissionsCard, RowsFollowThePollAndBothOnShrinkToOneLine) {
    TempDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTREL_RECORDER",
               QString::fromStdString(probeProgram(
                   dir, R"({"t":"probe","screenPreflight":true,"shareable":true,"accessibility":false})")));
    CaptureProbe probe;
    probe.setEnvironment(env);
    PermissionsCard card(probe, world().clock);
    card.resize(360, 300);
    card.show();
    ASSERT_TRUE(pumpUntil([&] { return probe.completed() == 1; }));
    EXPECT_EQ(card.ticks(), 1);
    EXPECT_FALSE(card.showsConfirmation());
    EXPECT_TRUE(card.screenRow()->granted());
    EXPECT_FALSE(card.screenRow()->onChip()->isHidden());
    EXPECT_TRUE(card.screenRow()->grantButton()->isHidden());
    EXPECT_FALSE(card.clicksRow()->granted());
    EXPECT_FALSE(card.clicksRow()->grantButton()->isHidden());

    // "Grant" explains (nothing can be granted from here) and asks again at once.
    card.clicksRow()->grantButton()->click();
    EXPECT_TRUE(card.clicksRow()->explanationShown());
    EXPECT_TRUE(card.clicksRow()->explanation().contains("XInput2"));
    ASSERT_TRUE(pumpUntil([&] { return probe.completed() == 2; }));

    // The user fixes the server; the next poll, 2 s later, finds it.
    probeProgram(dir, R"({"t":"probe","screenPreflight":true,"shareable":true,"accessibility":true})");
    world().clock.advance(PermissionsCard::pollInterval);
    EXPECT_EQ(card.ticks(), 2);
    ASSERT_TRUE(pumpUntil([&] { return probe.completed() == 3; }));
    EXPECT_TRUE(card.showsConfirmation());

    // And when it goes away again, the rows come back.
    probeProgram(dir, R"({"t":"probe","screenPreflight":false,"shareable":true,"accessibility":true})");
    world().clock.advance(PermissionsCard::pollInterval);
    ASSERT_TRUE(pumpUntil([&] { return probe.completed() == 4; }));
    EXPECT_FALSE(card.showsConfirmation());
    EXPECT_FALSE(card.screenRow()->grantButton()->isHidden());

    // A hidden card asks nothing.
    card.hide();
    world().clock.advance(10);
    EXPECT_EQ(card.ticks(), 3);
}
