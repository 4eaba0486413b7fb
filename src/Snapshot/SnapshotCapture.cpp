/*
 * Turns widgets and images into PNG files under outDir(). Neither function returns a result:
 * success is logged, and failure goes through fail into the shared count. capture encodes in
 * memory before it opens the file, so a failed encoding leaves an earlier picture alone, while
 * writePNG encodes straight into the truncated file.
 */
#include "Snapshot/SnapshotCapture.h"

#include "App/WindowStyle.h"
#include "Snapshot/SnapshotHarness.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QImageWriter>
#include <QtWidgets/QLayout>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace vantrel::SnapshotHarness {

namespace {

QString pngPath(const std::string& name) { return QString::fromStdString((outDir() / (name + ".png")).string()); }

}  // namespace

void capture(std::unique_ptr<QWidget> view, QSize size, const std::string& name) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_DontShowOnScreen);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout makes the window the view's parent and so its owner, hence release().
    layout->addWidget(view.release());
    window->setFixedSize(size);
    window->move(-20000, -20000);
    WindowStyle::apply(window.get());
    window->show();
    window->layout()->activate();

    hold(0.6);

    // Events handled during the hold can change the layout, so it is settled again before drawing.
    window->layout()->activate();
    QImage bitmap(size.width() * 2, size.height() * 2, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull()) {
        fail("bitmap for " + name);
        return;
    }
    // The ratio makes the painter work in points: a 760 x 70 window fills 1520 x 140 pixels
    // instead of the top left quarter.
    bitmap.setDevicePixelRatio(2);
    bitmap.fill(Qt::transparent);
    window->render(&bitmap);
    window->hide();
    window.reset();

    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(bitmap) || data.isEmpty()) {
        fail("encode " + name);
        return;
    }
    QFile file(pngPath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size() || !file.flush()) {
        fail("write " + name + ": " + file.errorString().toStdString());
        return;
    }
    log("wrote " + name + ".png");
}

void writePNG(const QImage& image, const std::string& name) {
    QFile file(pngPath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail("dest " + name);
        return;
    }
    if (!QImageWriter(&file, "png").write(image) || !file.flush()) {
        // Encoding may have stopped halfway, so the partial file is removed.
        file.close();
        file.remove();
        fail("finalize " + name);
        return;
    }
    log("wrote " + name + ".png (" + std::to_string(image.width()) + "x" + std::to_string(image.height()) + ")");
}

}  // namespace vantrel::SnapshotHarness
