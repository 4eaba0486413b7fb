/*
 * Saves rendered pictures for inspection and probes single pixels, undoing premultiplied alpha so
 * tests can compare plain colours.
 */
#include "EngineTestSupport.h"

#include <QDir>

namespace vantrel::test {

void saveArtifact(const QImage& image, const std::string& name) {
    const QString dir = QStringLiteral(VANTREL_TEST_ARTIFACTS "/engine");
    // QImage::save does not create missing folders.
    QDir().mkpath(dir);
    image.save(dir + "/" + QString::fromStdString(name) + ".png");
}

QColor pixel(const QImage& image, double x, double y) {
    const QRgb p = image.pixel(static_cast<int>(x), static_cast<int>(y));
    const int a = qAlpha(p);
    // Fully transparent pixels read as one value, whatever colour they store.
    if (a == 0) return QColor(0, 0, 0, 0);
    if (image.format() == QImage::Format_ARGB32_Premultiplied) {
        // A stored red of 128 at alpha 128 reads as 255.
        const QRgb u = qUnpremultiply(p);
        return QColor(qRed(u), qGreen(u), qBlue(u), a);
    }
    return QColor(qRed(p), qGreen(p), qBlue(p), a);
}

int alphaAt(const QImage& image, double x, double y) {
    return qAlpha(image.pixel(static_cast<int>(x), static_cast<int>(y)));
}

// Alpha is not compared; alphaAt covers that.
bool near(QColor a, QColor e, int tol) {
    return std::abs(a.red() - e.red()) <= tol && std::abs(a.green() - e.green()) <= tol &&
           std::abs(a.blue() - e.blue()) <= tol;
}

}  // namespace vantrel::test
