// The editor's slow analyses of the recording, started when it opens: the
// timeline thumbnails and the waveform with the voice's loudness track.
#include "Editor/Store/EditorStore.h"
#include "Editor/Store/MainThread.h"
#include "Editor/Playback/Waveform.h"
#include "Platform/Base/Quitting.h"
#include "Platform/Media/FrameGrabber.h"

#include <QtCore/QPointer>
#include <QtCore/QThreadPool>

namespace vantrel {

// Each time is the middle of one of `count` equal slices, so none falls on the very start or end
// of the video: 10 seconds with a count of 4 give 1.25, 3.75, 6.25 and 8.75. A count of zero or
// less gives an empty list.
std::vector<double> EditorStore::thumbnailTimes(double duration, int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) times.push_back((i + 0.5) * duration / count);
    return times;
}

// An empty slot repeats the image before it, and slots ahead of the first good image take that
// one: null, A, null, B becomes A, A, A, B. With no good image at all the result is an empty list.
std::vector<QImage> EditorStore::fillThumbnailGaps(std::vector<QImage> images) {
    auto first = std::find_if(images.begin(), images.end(), [](const QImage& i) { return !i.isNull(); });
    if (first == images.end()) return {};
    QImage kept = *first;
    for (auto& slot : images) {
        if (slot.isNull()) slot = kept;
        else kept = slot;
    }
    return images;
}

void EditorStore::loadThumbnails(int count) {
    const auto path = (session_.directory / session_.meta.video).string();
    const auto times = thumbnailTimes(duration(), count);
    QPointer<EditorStore> self(this);
    QThreadPool::globalInstance()->start([self, path, times] {
        std::vector<QImage> images(times.size());
        FrameOutput output;
        auto grabber = FrameGrabber::open(path, output);
        if (grabber) {
            const auto& info = grabber.value()->videoInfo();
            // Scaling a very long, thin picture into the box can round one side down to 0, so each
            // side is held to at least 1.
            const QSize size = QSize(std::max(info.width, 1), std::max(info.height, 1))
                                   .scaled(kThumbnailWidth, kThumbnailHeight, Qt::KeepAspectRatio)
                                   .expandedTo(QSize(1, 1));
            output.size = size;
            grabber.value()->setOutput(output);
            for (size_t i = 0; i < times.size(); ++i) {
                if (Quitting::requested()) return;  // nobody is left to show them
                if (auto frame = grabber.value()->frameAt(times[i])) images[i] = frame->image.copy();
            }
        }
        // A file that cannot be opened still gets here, with every slot null, so the store then
        // receives an empty list.
        postToMain([self, images = std::move(images)]() mutable {
            if (self) self->setThumbnails(fillThumbnailGaps(std::move(images)));
        });
    });
}

void EditorStore::loadWaveform(int buckets) {
    if (!session_.meta.hasAudio) return;
    const auto url = session_.voiceURL();
    QPointer<EditorStore> self(this);
    QThreadPool::globalInstance()->start([self, url, buckets] {
        auto peaks = Waveform::peaks(url, buckets);
        postToMain([self, peaks = std::move(peaks)]() mutable {
            if (self) self->setWaveform(std::move(peaks));
        });
        // The peaks are already posted, so the waveform need not wait for this second pass over
        // the sound.
        auto levels = AudioLevels::measure(url);
        postToMain([self, levels = std::move(levels)]() mutable {
            if (self) self->setAudioLevels(std::move(levels));
        });
    });
}

}  // namespace vantrel
