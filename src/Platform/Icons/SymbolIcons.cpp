/*
 * Draws named icons from SVG text held in Qt resources, tinted to the colour asked for. One store,
 * filled on first use and guarded by a mutex, holds the SVG sources, the renderers already tinted
 * and the names that were not found. paint() gets its renderer from that store and draws it
 * centred, or draws a placeholder; image() takes the same path onto a transparent picture.
 */
#include "Platform/Icons/SymbolIcons.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <memory>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initSymbolResources() { Q_INIT_RESOURCE(vantrel_symbols); }

namespace vantrel::SymbolIcons {
namespace {

struct Store {
    QMutex lock;
    QHash<QString, QByteArray> sources;                    // symbol → SVG text
    QHash<QString, std::shared_ptr<QSvgRenderer>> tinted;  // symbol|#AARRGGBB → renderer
    QSet<QString> unknown;
    bool loaded = false;
};

Store& store() {
    static Store s;
    return s;
}

// The caller holds s.lock. The flag is set before reading, so the folder is listed once even when
// it is empty or a file fails to open.
void loadLocked(Store& s) {
    if (s.loaded) return;
    s.loaded = true;
    initSymbolResources();
    const QDir dir(":/symbols");
    for (const QString& file : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) continue;
        s.sources.insert(file.chopped(4), f.readAll());  // drop ".svg"
    }
}

std::shared_ptr<QSvgRenderer> renderer(const QString& name, const QColor& color) {
    Store& s = store();
    QMutexLocker guard(&s.lock);
    loadLocked(s);
    auto src = s.sources.constFind(name);
    if (src == s.sources.constEnd()) {
        s.unknown.insert(name);
        return nullptr;
    }
    // Alpha is part of the key: "mic.fill" in half-transparent red gives "mic.fill|#80ff0000",
    // apart from the opaque "mic.fill|#ffff0000".
    const QString key = name + '|' + color.name(QColor::HexArgb);
    if (auto it = s.tinted.constFind(key); it != s.tinted.constEnd()) return *it;
    // The icons paint in currentColor; the colour goes in as text, its opacity separately.
    QByteArray svg = *src;
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    // Alpha 128 gives opacity="0.5020" on the root element; opaque colours need no attribute.
    if (color.alpha() < 255)
        svg.replace("<svg ", "<svg opacity=\"" + QByteArray::number(color.alphaF(), 'f', 4) + "\" ");
    auto r = std::make_shared<QSvgRenderer>(svg);
    // Bounds the cache by dropping it whole. Renderers still being drawn survive, since their
    // callers hold a shared_ptr.
    if (s.tinted.size() > 512) s.tinted.clear();
    s.tinted.insert(key, r);
    return r;
}

void paintPlaceholder(QPainter& p, const QRectF& box) {
    // Loud on purpose: a missing table entry must be seen.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 0, 255), 1.5));
    p.setBrush(QColor(255, 0, 255, 60));
    // The inset is half the 1.5 pen width, so the outline stays inside the box.
    const QRectF r = box.adjusted(0.75, 0.75, -0.75, -0.75);
    p.drawRect(r);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
    p.restore();
}

}  // namespace

bool has(const QString& name) {
    Store& s = store();
    QMutexLocker guard(&s.lock);
    loadLocked(s);
    return s.sources.contains(name);
}

QStringList names() {
    Store& s = store();
    QMutexLocker guard(&s.lock);
    loadLocked(s);
    QStringList out = s.sources.keys();
    out.sort();
    return out;
}

void paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& color) {
    if (box.isEmpty()) return;
    auto r = renderer(name, color);
    if (!r || !r->isValid()) {
        paintPlaceholder(painter, box);
        return;
    }
    QSizeF size = r->viewBoxF().size();
    if (size.isEmpty()) size = QSizeF(16, 16);
    // A 16x16 icon in a 40x20 box at the origin becomes 20x20, placed at (10, 0).
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                        size.height());
    r->render(&painter, target);
}

QImage image(const QString& name, const QColor& color, QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before painting.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(QPointF(0, 0), QSizeF(size)), name, color);
    return img;
}

QStringList unknownRequested() {
    // Names get here through renderer() alone; has() does not record a miss.
    Store& s = store();
    QMutexLocker guard(&s.lock);
    QStringList out = s.unknown.values();
    out.sort();
    return out;
}

}  // namespace vantrel::SymbolIcons
