#pragma once
// What the desktop does for us: open a web address in the browser, open a
// folder in the file manager, and show one file or folder selected in it.
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace vantrel::Desktop {

// Opens a web page in the default browser; false when the desktop refused.
bool openUrl(const QUrl& url);

// Opens a folder in the file manager.
bool openFolder(const QString& path);

// Shows `path` selected in its folder in the file manager (the FileManager1
// service on the session bus); where no file manager offers that, opens the
// folder that holds it.
void reveal(const QString& path);

}  // namespace vantrel::Desktop
