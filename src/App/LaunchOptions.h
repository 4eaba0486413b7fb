#pragma once
// What the command line asks of the program: the normal windowed application,
// snapshot mode writing into a folder ("--snapshots FOLDER", anywhere on the
// line; "--snapshots" as the last argument is ignored), or the list of
// options ("-h", "--help"). Qt's own options (-platform, -display, -style …)
// are Qt's: the application object takes them off the line, and whatever it
// leaves that is none of the above is an argument Vantrel does not take.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace vantrel {

struct LaunchOptions {
    std::optional<QString> snapshotsDir;  // absolute path of the output folder
    bool help = false;                    // "-h" or "--help" was given
    QStringList unknown;                  // arguments Vantrel does not take, in order

    // `arguments` includes the program path as its first element; a relative
    // folder is taken from `currentDir`.
    static LaunchOptions parse(const QStringList& arguments, const QString& currentDir);
    // The command line as main() gets it, program path first.
    static QStringList argumentsOf(int argc, char** argv);
    // The options, as "--help" prints them.
    static QString usage();
};

}  // namespace vantrel
