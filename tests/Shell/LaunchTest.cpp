// The command line: snapshot mode only with a folder after "--snapshots", the
// windowed application otherwise; and the real program started both ways.
#include "App/LaunchOptions.h"

#include "ShellTestSupport.h"

#include <QtCore/QProcess>

#include <fstream>
#include <map>

using namespace vantrel;

TEST(LaunchOptions, SnapshotsNeedAFolderAfterThemAndTheRestIsHelpOrNotVantrels) {
    // Fields left out of a row keep these defaults, so a row that gives just its arguments and
    // folder also checks that nothing was reported as unknown and that help stayed off.
    struct Row {
        QStringList args;
        std::optional<QString> dir;
        QStringList unknown = {};
        bool help = false;
    };
    // Relative folders are joined to the working folder and cleaned, so "../up" from "/work/here"
    // becomes "/work/up", while "/tmp/out" stays as it is. A trailing "--snapshots" gives no
    // folder, yet it is not listed as unknown either.
    const Row rows[] = {
        {{"/usr/bin/vantrel"}, std::nullopt},
        {{"/usr/bin/vantrel", "--snapshots"}, std::nullopt},
        {{"/usr/bin/vantrel", "--snapshots", "shots"}, "/work/here/shots"},
        {{"/usr/bin/vantrel", "-v", "--snapshots", "/tmp/out", "extra"}, "/tmp/out", {"-v", "extra"}},
        {{"/usr/bin/vantrel", "--snapshots", "../up"}, "/work/up"},
        // The search covers the program path too.
        {{"--snapshots", "first"}, "/work/here/first"},
        {{"/usr/bin/vantrel", "--snapshot", "x"}, std::nullopt, {"--snapshot", "x"}},
        {{"/usr/bin/vantrel", "--help"}, std::nullopt, {}, true},
        {{"/usr/bin/vantrel", "--bogus", "-h", "--snapshots"}, std::nullopt, {"--bogus"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        // The working folder is passed in, so the expected paths do not depend on where the tests
        // are started.
        const LaunchOptions o = LaunchOptions::parse(row.args, "/work/here");
        EXPECT_EQ(o.snapshotsDir, row.dir);
        EXPECT_EQ(o.unknown, row.unknown);
        EXPECT_EQ(o.help, row.help);
    }
}

namespace {

struct ProgramRun {
    int status = -1;
    QString out, err;
};

// Runs the built program to its end and returns its exit code with both streams. The entries of
// setEnv go in last, so a caller can replace the values set here, as the help test does with
// QT_QPA_PLATFORM.
ProgramRun runProgram(const QStringList& args, const QString& tmpdir = {},
                      const std::map<QString, QString>& setEnv = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The wait below needs the program to end by itself, even after it has shown its window.
    env.insert("VANTREL_EXIT_AFTER_LAUNCH", "1");
    // The environment is copied from the test process, where the picture tests set this variable
    // with setenv; without the removal their scripted recorder could reach the program.
    env.remove("VANTREL_RECORDER");
    if (!tmpdir.isEmpty()) env.insert("TMPDIR", tmpdir);
    for (const auto& [name, value] : setEnv) env.insert(name, value);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VANTREL_BIN_DIR "/vantrel"), args);
    // An ASSERT cannot be used in a function that returns a value, so a run longer than two
    // minutes is recorded as a failure and the output so far is still returned.
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

TEST(Program, SnapshotsWithoutAUsableTemporaryFolderStopAtOnce) {
    // Snapshot mode runs without windows; with nowhere safe for its scratch
    // library it ends before any step, as a run without a recording.
    test::TempDir dir;
    // No folder can be made beneath a plain file, whatever the user's rights. The stream is a
    // temporary, so the file is closed before the program starts.
    std::ofstream(dir.file("tmp")) << "a file, not a folder";
    const ProgramRun r =
        runProgram({"--snapshots", QString::fromStdString(dir.file("shots"))}, QString::fromStdString(dir.file("tmp")));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.startsWith("[snapshots] FAIL scratch library: ")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("window:"));
    EXPECT_FALSE(r.out.contains("DONE"));
}

TEST(Program, StartsWithTheHomeWindow) {
    // Qt's own options are Qt's, whichever way they are written.
    for (const QStringList& args : {QStringList{}, QStringList{"--snapshots"},
                                    QStringList{"-platform", "offscreen", "--style=Fusion", "--snapshots"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProgramRun r = runProgram(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out.startsWith("window: Vantrel\n")) << r.out.toStdString();
        EXPECT_EQ(r.out.count("window:"), 1);
    }
}

TEST(Program, HelpPrintsTheOptionsAndAnythingElseItDoesNotTakeIsRefusedWithThem) {
    struct Row {
        QStringList args;
        int status;
        bool onStdout;  // the options on stdout, else on stderr
    };
    // Help wins over an unknown argument and exits with 0; without help, an unknown option or a
    // stray file name exits with 2.
    for (const Row& row : {Row{{"--help"}, 0, true}, Row{{"-h", "--bogus"}, 0, true}, Row{{"--bogus"}, 2, false},
                           Row{{"-platform", "offscreen", "recording.mp4"}, 2, false}}) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        // Help needs no display: where a window would be tried, it cannot be.
        const ProgramRun r =
            runProgram(row.args, {},
                       row.onStdout ? std::map<QString, QString>{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":999"}}
                                    : std::map<QString, QString>{});
        EXPECT_EQ(r.status, row.status) << r.err.toStdString();
        const QString& options = row.onStdout ? r.out : r.err;
        EXPECT_TRUE(options.contains("--snapshots FOLDER")) << options.toStdString();
        EXPECT_TRUE(options.contains("-h, --help"));
        EXPECT_FALSE((row.onStdout ? r.err : r.out).contains("--snapshots")) << "the options on both streams";
        EXPECT_FALSE(r.out.contains("window:")) << "a window was shown";
        // What was refused is named first.
        const QString first = r.err.section('\n', 0, 0);
        if (!row.onStdout) {
            EXPECT_TRUE(first.startsWith("vantrel: ") && first.contains(row.args.last())) << first.toStdString();
        }
    }
}
