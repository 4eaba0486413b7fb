#pragma once
// What the command line asks of the program: the normal windowed application,
// or snapshot mode writing into a folder ("--snapshots FOLDER", anywhere on the
// line; "--snapshots" as the last argument is ignored).
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace vantrel {

struct LaunchOptions {
    std::optional<QString> snapshotsDir;  // absolute path of the output folder

    // `arguments` includes the program path as its first element; a relative
    // folder is taken from `currentDir`.
    static LaunchOptions parse(const QStringList& arguments, const QString& currentDir);
};

}  // namespace vantrel
