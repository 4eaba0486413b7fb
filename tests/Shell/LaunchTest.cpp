// The command line: snapshot mode only with a folder after "--snapshots", the
// windowed application otherwise; and the real program started both ways.
#include "App/LaunchOptions.h"

#include "ShellTestSupport.h"

#include <QtCore/QProcess>

#include <fstream>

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

ProgramRun runProgram(const QStringList& args, const QString& tmpdir = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VANTREL_EXIT_AFTER_LAUNCH", "1");
    env.remove("VANTREL_RECORDER");
    if (!tmpdir.isEmpty()) env.insert("TMPDIR", tmpdir);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VANTREL_BIN_DIR "/vantrel"), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

}  // namespace

TEST(Program, SnapshotsWithoutAUsableTemporaryFolderStopAtOnce) {
    // Snapshot mode runs without windows; with nowhere safe for its scratch
    // library it ends before any step, as a run without a recording.
    test::TempDir dir;
    std::ofstream(dir.file("tmp")) << "a file, not a folder";
    const ProgramRun r =
        runProgram({"--snapshots", QString::fromStdString(dir.file("shots"))}, QString::fromStdString(dir.file("tmp")));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.startsWith("[snapshots] FAIL scratch library: ")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("window:"));
    EXPECT_FALSE(r.out.contains("DONE"));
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
