#include "App/LaunchOptions.h"

#include <QtCore/QDir>

namespace vantrel {

LaunchOptions LaunchOptions::parse(const QStringList& arguments, const QString& currentDir) {
    LaunchOptions o;
    const qsizetype at = arguments.indexOf(QStringLiteral("--snapshots"));
    if (at >= 0 && at + 1 < arguments.size())
        o.snapshotsDir = QDir::cleanPath(QDir(currentDir).absoluteFilePath(arguments.at(at + 1)));
    return o;
}

}  // namespace vantrel
