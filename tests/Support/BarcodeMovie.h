#pragma once
// Movies whose frames carry their own index as a barcode, written with our
// own writer, and the reading of that index back from a picture.
#include "Platform/Media/MovieWriter.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>

namespace vantrel::test {

// Eight black or white blocks side by side: bit i of the index, lowest first.
inline constexpr int kBarcodeWidth = 128, kBarcodeHeight = 32;

inline QImage barcodeFrame(int index, int width = kBarcodeWidth, int height = kBarcodeHeight) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    const int block = width / 8;
    for (int bit = 0; bit < 8; ++bit)
        p.fillRect(bit * block, 0, block, height, (index >> bit) & 1 ? Qt::white : Qt::black);
    return image;
}

inline int barcodeIndex(const QImage& image) {
    const int block = image.width() / 8;
    int index = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (qGray(image.pixel(bit * block + block / 2, image.height() / 2)) > 128) index |= 1 << bit;
    return index;
}

inline void writeBarcodeMovie(const std::string& path, int frames, MovieWriterOptions options = {}) {
    if (options.width == 0) options.width = kBarcodeWidth;
    if (options.height == 0) options.height = kBarcodeHeight;
    auto writer = MovieWriter::create(path, options);
    ASSERT_TRUE(writer.ok()) << writer.error().message;
    for (int i = 0; i < frames; ++i)
        ASSERT_TRUE(writer.value()->addFrame(barcodeFrame(i, options.width, options.height)));
    auto error = writer.value()->finish();
    ASSERT_FALSE(error) << error->message;
}

}  // namespace vantrel::test
