#pragma once
// The still picture of each recording's card: the screen video's frame at
// 1 s (the middle frame of a shorter recording), at most 480 × 270 pixels.
// Pictures are kept for the life of the process, keyed by the recording
// folder's path; a recording that gives no picture is tried again next time.
#include "Model/Session.h"

#include <QImage>

#include <functional>
#include <optional>

class QObject;

namespace vantrel::SessionThumbnails {

// Largest picture size; smaller videos keep their own size.
inline constexpr int maxWidth = 480, maxHeight = 270;

// The stored picture for the session's folder, without making one. Any thread.
std::optional<QImage> cached(const Session& session);

// The stored picture, or a newly made (and stored) one; nothing when the video
// is missing or unreadable. Blocks while decoding: call it off the main thread.
std::optional<QImage> imageNow(const Session& session);

// imageNow() on the thread pool; `done` gets the result on the main thread,
// unless `context` has been destroyed by then.
void image(const Session& session, QObject* context, std::function<void(std::optional<QImage>)> done);

// The size a picture of a `width` × `height` video gets: scaled down to fit
// inside the largest size, keeping its proportions.
QSize pictureSize(int width, int height);

// When in the recording the picture is taken, in seconds.
double pictureTime(double duration);

}  // namespace vantrel::SessionThumbnails
