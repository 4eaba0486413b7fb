#pragma once
// Shared helpers of the engine tests: a QGuiApplication for fonts, pixel probes
// and writing every rendered picture under build/test-artifacts/engine/.
#include <QColor>
#include <QImage>

#include <string>

namespace vantrel::test {

// Writes the image as PNG under the engine's artifacts folder.
void saveArtifact(const QImage& image, const std::string& name);

// The colour at (x, y) as opaque components, or the alpha when asked.
QColor pixel(const QImage& image, double x, double y);
int alphaAt(const QImage& image, double x, double y);

// True when the colour is within `tolerance` of the expected one per channel.
bool near(QColor actual, QColor expected, int tolerance = 24);

}  // namespace vantrel::test
