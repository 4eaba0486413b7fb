#pragma once
// Fixtures for media tests: a private temporary folder and movies whose
// frames carry their own index as a barcode, written with our own writer.
#include "Platform/Media/MovieWriter.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace vantrel::test {

namespace fs = std::filesystem;

// A fresh folder under the system temporary folder, removed with everything
// in it when the test ends.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() /
                ("vantrel-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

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
    for (int i = 0; i < frames; ++i) ASSERT_TRUE(writer.value()->addFrame(barcodeFrame(i, options.width, options.height)));
    auto error = writer.value()->finish();
    ASSERT_FALSE(error) << error->message;
}

// Runs a shell command (the ffmpeg tool for fixtures our writer does not make).
inline void run(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace vantrel::test
