#pragma once
// A forward-only reader of a movie shown beside another (the webcam bubble):
// asked for increasing times, it gives the newest frame at or before each,
// decoded with one frame of look-ahead, so its memory does not grow with the
// movie's length. Pictures come out no larger than the caller needs.
#include "Platform/Media/MovieReader.h"

#include <QImage>

#include <memory>
#include <optional>
#include <string>

namespace vantrel {

class FrameCursor {
public:
    // `side` is the size the picture is drawn at: the movie is decoded no
    // larger than a centred square of that side needs. Nothing when the movie
    // cannot be read.
    static std::unique_ptr<FrameCursor> open(const std::string& path, double side);

    // The newest frame not later than t (+0.5 ms, for times rounded on their
    // way through an edit), or a null image before the first one.
    QImage frameAt(double t);

private:
    std::unique_ptr<MovieReader> reader_;
    std::optional<VideoFrame> pending_;
    QImage current_;
    bool ended_ = false;
};

}  // namespace vantrel
