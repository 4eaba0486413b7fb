#pragma once
// Pictures of snapshot mode as PNG files in the output folder. `capture`
// photographs a widget at a fixed size in points, at two pixels per point, in
// a window of its own that never reaches a screen; `writePNG` saves an image a
// step rendered itself, at its own size. Both replace a file of the same name,
// log "wrote <name>.png" and count a failure when the file cannot be made.
// Main thread only.
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <memory>
#include <string>

class QWidget;

namespace vantrel::SnapshotHarness {

// Draws `view` (which it takes) at `size` points in an off-screen window that
// wears the current theme's paper colour, lets work queued for the main thread
// run for 0.6 s so that layouts and first frames settle, and saves the window
// as <name>.png of 2 x size pixels.
void capture(std::unique_ptr<QWidget> view, QSize size, const std::string& name);

// Saves `image` as <name>.png.
void writePNG(const QImage& image, const std::string& name);

}  // namespace vantrel::SnapshotHarness
