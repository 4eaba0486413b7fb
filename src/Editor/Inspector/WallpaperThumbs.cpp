#include "Editor/Inspector/WallpaperThumbs.h"

#include "EditorEngine/Backgrounds.h"
#include "Platform/Base/Quitting.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QThreadPool>

#include <map>
#include <vector>

namespace vantrel::WallpaperThumbs {

namespace {
std::map<WallpaperID, QImage>& kept() {
    static std::map<WallpaperID, QImage> images;
    return images;
}
Drawer& drawer() {
    static Drawer d;
    return d;
}
bool& preparing() {
    static bool on = false;
    return on;
}

QImage draw(const Drawer& d, WallpaperID id) {
    QImage picture = d ? d(id, size) : Backgrounds::wallpaper(id, size);
    if (picture.isNull()) return {};
    // Our own copy in the tiles' pixel format: the compositor's cache may let
    // its copy go, and the tiles never convert while painting.
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy();
}
}  // namespace

QImage image(WallpaperID id) {
    // One still being drawn ahead is drawn here too (a millisecond or so)
    // rather than waited for; the first one kept wins.
    auto& images = kept();
    if (auto it = images.find(id); it != images.end()) return it->second;
    QImage picture = draw(drawer(), id);
    if (!picture.isNull()) images.emplace(id, picture);
    return picture;
}

void prepare() {
    if (preparing()) return;
    std::vector<WallpaperID> missing;
    for (WallpaperID id : allCases<WallpaperID>())
        if (!kept().count(id)) missing.push_back(id);
    if (missing.empty() || !QCoreApplication::instance()) return;
    preparing() = true;
    QThreadPool::globalInstance()->start([missing, d = drawer()] {
        std::vector<std::pair<WallpaperID, QImage>> drawn;
        for (WallpaperID id : missing) {
            if (Quitting::requested()) return;  // nobody is left to show them
            drawn.emplace_back(id, draw(d, id));
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [drawn = std::move(drawn)] {
                preparing() = false;
                for (const auto& [id, picture] : drawn)
                    if (!picture.isNull()) kept().emplace(id, picture);
            },
            Qt::QueuedConnection);
    });
}

void setDrawer(Drawer d) { drawer() = std::move(d); }

void forget() { kept().clear(); }

}  // namespace vantrel::WallpaperThumbs
