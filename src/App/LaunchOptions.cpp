/*
 * Turns the command line into a LaunchOptions value without acting on it: argumentsOf() decodes
 * the raw arguments, parse() sorts them, and usage() supplies the help text.
 */
#include "App/LaunchOptions.h"

#include <QtCore/QDir>

namespace vantrel {

LaunchOptions LaunchOptions::parse(const QStringList& arguments, const QString& currentDir) {
    LaunchOptions o;
    // Only the first "--snapshots" counts; a second one ends up in unknown. From /tmp,
    // "--snapshots out" gives /tmp/out.
    const qsizetype at = arguments.indexOf(QStringLiteral("--snapshots"));
    if (at >= 0 && at + 1 < arguments.size())
        o.snapshotsDir = QDir::cleanPath(QDir(currentDir).absoluteFilePath(arguments.at(at + 1)));
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // The word after "--snapshots" is its folder whatever it looks like, so "--snapshots -h"
        // does not ask for help. As the last argument, "--snapshots" is skipped alone.
        if (at >= 0 && (i == at || i == at + 1)) continue;  // "--snapshots" and its folder
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) o.help = true;
        else o.unknown << a;
    }
    return o;
}

QString LaunchOptions::usage() {
    return QStringLiteral(
        "Usage: vantrel [OPTION]...\n"
        "Records the screen and edits the recordings.\n"
        "\n"
        "  --snapshots FOLDER  run without windows: write a synthetic recording, pictures of the\n"
        "                      windows and test exports into FOLDER, then exit (0 when every check\n"
        "                      passed, 2 when one failed, 1 without a synthetic recording)\n"
        "  -h, --help          show these options and exit\n"
        "\n"
        "Qt's own options are taken too, for example -platform NAME, -display DISPLAY and -style STYLE.\n");
}

QStringList LaunchOptions::argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace vantrel
