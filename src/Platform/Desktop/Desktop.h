#pragma once
// What the desktop does for us: open a web address in the browser, open a
// folder in the file manager, open a file with its default program, and show
// one file or folder selected in the file manager.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace vantrel::Desktop {

// Opens a web page in the default browser; false when the desktop refused.
bool openUrl(const QUrl& url);

// Opens a folder in the file manager.
bool openFolder(const QString& path);

// Opens a file with the desktop's program for its kind, through the
// desktop's launcher (xdg-open, else gio). When nothing could open it (no
// launcher on this computer, or the launcher found no program for the file
// or its program failed), `LaunchReports` says so, later, on this thread.
void openFile(const QString& path);

// Shows `path` selected in its folder in the file manager (the FileManager1
// service on the session bus); where no file manager offers that, or the one
// asked refuses, opens the folder that holds it as `openFile` would, with the
// same report when nothing could.
void reveal(const QString& path);

// Where a file could not be opened or shown: whoever offered the button tells
// the user.
class LaunchReports : public QObject {
    Q_OBJECT
public:
    static LaunchReports& shared();

signals:
    // `path` as asked for; `message` ready to show ("Nothing on this computer
    // could open “movie.mp4”.").
    void failed(const QString& path, const QString& message);
};

}  // namespace vantrel::Desktop
