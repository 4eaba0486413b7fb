#include "EngineTestSupport.h"

#include <QDir>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace vantrel::test {

namespace {
// Text sprites need the font database, which needs a GUI application.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QGuiApplication::instance()) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
            static int argc = 1;
            static char arg0[] = "engine_tests";
            static char* argv[] = {arg0, nullptr};
            app_ = std::make_unique<QGuiApplication>(argc, argv);
        }
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace

void saveArtifact(const QImage& image, const std::string& name) {
    const QString dir = QStringLiteral(VANTREL_TEST_ARTIFACTS "/engine");
    QDir().mkpath(dir);
    image.save(dir + "/" + QString::fromStdString(name) + ".png");
}

QColor pixel(const QImage& image, double x, double y) {
    const QRgb p = image.pixel(static_cast<int>(x), static_cast<int>(y));
    const int a = qAlpha(p);
    if (a == 0) return QColor(0, 0, 0, 0);
    if (image.format() == QImage::Format_ARGB32_Premultiplied) {
        const QRgb u = qUnpremultiply(p);
        return QColor(qRed(u), qGreen(u), qBlue(u), a);
    }
    return QColor(qRed(p), qGreen(p), qBlue(p), a);
}

int alphaAt(const QImage& image, double x, double y) {
    return qAlpha(image.pixel(static_cast<int>(x), static_cast<int>(y)));
}

bool near(QColor a, QColor e, int tol) {
    return std::abs(a.red() - e.red()) <= tol && std::abs(a.green() - e.green()) <= tol &&
           std::abs(a.blue() - e.blue()) <= tol;
}

}  // namespace vantrel::test
