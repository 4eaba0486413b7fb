/*
 * Hands font files to Qt's font database and records which ones it accepted. registerBundledFonts
 * chooses the folders, registerFontsIn filters and adds their files, and registered() returns a
 * copy of the recorded names. Qt needs its GUI application object before fonts can be added.
 */
#include "Design/Fonts/FontLoader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtGui/QFontDatabase>

namespace vantrel::FontLoader {
namespace {

struct Registry {
    QMutex lock;
    QStringList names;    // file names, in registration order
    QSet<QString> paths;  // canonical paths already handed to the font database
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

QString bundledFontsFolder() {
    // applicationDirPath() needs an application object; without one, only the build folder can be
    // offered.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + "/Resources/Fonts";
        if (QFileInfo(beside).isDir()) return beside;
    }
#ifdef VANTREL_BUILD_FONTS_DIR
    return QStringLiteral(VANTREL_BUILD_FONTS_DIR);
#else
    return {};
#endif
}

void registerFontsIn(const QString& folder) {
    if (folder.isEmpty()) return;
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable()) return;
    // Directory order, as the file system returns it.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    Registry& r = registry();
    for (const QFileInfo& info : entries) {
        const QString ext = info.suffix().toLower();
        if (ext != "ttf" && ext != "otf") continue;
        // The canonical path resolves symbolic links, so a link and its target count as one file.
        const QString path = info.canonicalFilePath();
        QMutexLocker guard(&r.lock);
        // The same file twice is refused, as the platform font manager does.
        if (r.paths.contains(path)) continue;
        // A negative id means refusal. The path is recorded only after success, so a refused file
        // is tried again on a later call.
        if (QFontDatabase::addApplicationFont(path) < 0) continue;
        r.paths.insert(path);
        r.names.append(info.fileName());
    }
}

void registerBundledFonts() {
    registerFontsIn(bundledFontsFolder());
    const QByteArray extra = qgetenv("VANTREL_FONTS_DIR");
    // A null array means the variable is unset; one set to nothing gets past here and stops at the
    // isEmpty test in registerFontsIn.
    if (!extra.isNull()) registerFontsIn(QString::fromLocal8Bit(extra));
}

QStringList registered() {
    Registry& r = registry();
    QMutexLocker guard(&r.lock);
    return r.names;
}

}  // namespace vantrel::FontLoader
