#pragma once
// Single lines of text drawn into small cached images: the watermark and the
// plain ("pill") caption. Each is drawn once per text and size and then reused
// from a process-wide cache of 64 images.
#include "Platform/Graphics/ImageCache.h"

#include <QImage>

#include <optional>
#include <string>

namespace vantrel::TextSprite {

struct Watermark {
    QImage image;
    // How far inside the sprite the text begins, so the caller can align the
    // text itself rather than the sprite's edge.
    double inset{};
};

// White text at 45 % with a soft shadow; nothing below font size 4.
std::optional<Watermark> watermark(const std::string& text, double fontSize);
// White text on a rounded black box at 70 %; nothing below font size 4.
QImage caption(const std::string& text, double fontSize);

ImageCache& cache();

}  // namespace vantrel::TextSprite
