// The command line: snapshot mode only with a folder after "--snapshots", the
// windowed application otherwise; and the real program started both ways.
#include "App/LaunchOptions.h"

#include "ShellTestSupport.h"

#include <QtCore/QProcess>

using namespace vantrel;

TEST(LaunchOptions, SnapshotsNeedAFolderAfterThem) {
    struct Row {
        QStringList args;
        std::optional<QString> dir;
    };
    const Row rows[] = {
        {{"/usr/bin/vantrel"}, std::nullopt},
        {{"/usr/bin/vantrel", "--snapshots"}, std::nullopt},
        {{"/usr/bin/vantrel", "--snapshots", "shots"}, "/work/here/shots"},
        {{"/usr/bin/vantrel", "-v", "--snapshots", "/tmp/out", "extra"}, "/tmp/out"},
        {{"/usr/bin/vantrel", "--snapshots", "../up"}, "/work/up"},
        // The search covers the program path too.
        {{"--snapshots", "first"}, "/work/here/first"},
        {{"/usr/bin/vantrel", "--snapshot", "x"}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        EXPECT_EQ(LaunchOptions::parse(row.args, "/work/here").snapshotsDir, row.dir);
    }
}

namespace {

struct ProgramRun {
    int status = -1;
    QString out;
};

ProgramRun runProgram(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VANTREL_EXIT_AFTER_LAUNCH", "1");
    env.remove("VANTREL_RECORDER");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VANTREL_BIN_DIR "/vantrel"), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

}  // namespace

TEST(Program, SnapshotsWithAFolderShowNoWindowAndFailUntilBuilt) {
    test::TempDir dir;
    const ProgramRun r = runProgram({"--snapshots", QString::fromStdString(dir.file("shots"))});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.startsWith("[snapshots] FAIL")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("window:"));
}

TEST(Program, StartsWithTheHomeWindow) {
    for (const QStringList& args : {QStringList{}, QStringList{"--snapshots"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProgramRun r = runProgram(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out.startsWith("window: Vantrel\n")) << r.out.toStdString();
        EXPECT_EQ(r.out.count("window:"), 1);
    }
}
