/*
 * Feeds the render worker and paints what it returns. A timer tick calls displayFrame, which
 * compares the player's pictures and a key of size, edits and time with the last ones and submits
 * a job only on a difference. The worker's callback queues the frame to this widget's thread,
 * where frameArrived stores it and asks for a repaint. Show, hide and window events lead to
 * updateRunning, which starts and stops the timer. A snapshot view has no worker and paints the
 * store's still frame.
 */
#include "Editor/Preview/PreviewView.h"

#include "Design/Shapes.h"
#include "Design/Tokens.h"
#include "Editor/Store/EditorStore.h"
#include "EditorEngine/FrameRenderer.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QWindow>

namespace vantrel {

namespace {

// Empty both when the player gave no frame and when the frame carries no picture.
std::optional<PreviewRenderWorker::Picture> pictureOf(const std::optional<PlayerFrame>& frame) {
    if (!frame || !frame->picture) return std::nullopt;
    return PreviewRenderWorker::Picture{*frame->picture, frame->request, frame->fileTime, frame->outTime};
}

// An empty `now` never counts as different, so the last picture stays while the player has none to
// give.
bool differs(const std::optional<PreviewRenderWorker::Picture>& now,
             const std::optional<PreviewRenderWorker::Picture>& before) {
    return now && (!before || !now->samePicture(*before));
}

}  // namespace

PreviewView::PreviewView(EditorStore& store, bool snapshot, QWidget* parent)
    : QWidget(parent), store_(store), snapshot_(snapshot) {
    setAccessibleName(QStringLiteral("Video preview"));
    setMinimumSize(160, 90);
    // Nothing is filled behind the video: the stage shows around it.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Snapshot views leave worker_ null and the timer unstarted, which is why the other methods
    // test worker_ first.
    if (snapshot_) return;

    QPointer<PreviewView> self(this);
    // The callback runs on the worker's thread and must not touch the widget there, so it only
    // queues the frame for this object's thread.
    worker_ = std::make_unique<PreviewRenderWorker>(store_.session().meta, [self](PreviewRenderWorker::Frame frame) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, frame = std::move(frame)]() mutable {
                if (self) self->frameArrived(std::move(frame));
            },
            Qt::QueuedConnection);
    });
    timer_.setTimerType(Qt::PreciseTimer);
    // Integer division makes this 16 ms, slightly shorter than a sixtieth of a second.
    timer_.setInterval(1000 / framesPerSecond);
    connect(&timer_, &QTimer::timeout, this, &PreviewView::displayFrame);
}

PreviewView::~PreviewView() {
    timer_.stop();
    // Joins the worker while this object is still whole, because its callback may run until then.
    worker_.reset();
}

uint64_t PreviewView::renders() const { return worker_ ? worker_->renders() : 0; }

bool PreviewView::waitUntilIdle(double seconds) {
    if (!worker_) return true;
    // The worker calls back before it reports idle, so a finished frame is already queued when
    // this returns true. After a time-out, frames queued so far are still delivered below.
    const bool idle = worker_->waitUntilIdle(seconds);
    // The finished frame travels to this thread through the event loop.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return idle;
}

QSize PreviewView::devicePixels() const {
    const double ratio = devicePixelRatioF();
    // Rounded to the nearest pixel: a width of 401 at a ratio of 1.5 is 601.5 and becomes 602.
    return QSize(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
}

std::shared_ptr<const PreviewRenderWorker::Setup> PreviewView::currentSetup() {
    const SetupKey key{store_.settingsRevision(), store_.pathsGeneration(), store_.cropping()};
    // The same pointer is returned until the key changes, and the worker relies on that to skip
    // updating its renderer. A change builds a new object, since the worker may still be reading
    // the old one.
    if (!setup_ || !setupKey_ || !(*setupKey_ == key)) {
        auto setup = std::make_shared<PreviewRenderWorker::Setup>();
        setup->settings = store_.previewSettings();
        setup->smoothedPath = store_.renderer().smoothedPath();
        // While cropping, the follow path stays empty. `cropping` is part of the key, so leaving
        // the crop tool brings the path back.
        if (!store_.cropping()) setup->followPath = store_.renderer().followPath();
        setup_ = std::move(setup);
        setupKey_ = key;
    }
    return setup_;
}

void PreviewView::displayFrame() {
    if (!worker_) return;
    bool fresh = false;
    double t = store_.currentTime();
    // A player without pictures gives none: nothing is drawn.
    const PlayerFrames frames = store_.player().newestFrames();
    auto screen = pictureOf(frames.screen);
    auto cam = pictureOf(frames.webcam);
    if (differs(screen, lastFrame_)) {
        lastFrame_ = std::move(screen);
        fresh = true;
    }
    if (differs(cam, lastCam_)) {
        lastCam_ = std::move(cam);
        fresh = true;
    }
    // A webcam stretch that ends takes the bubble away.
    if (!frames.webcam && lastCam_) {
        // Reached only when the frame itself is missing; a webcam frame without a picture leaves
        // the last picture in place.
        lastCam_.reset();
        fresh = true;
    }
    // The time that came with the pictures is preferred to the store's, so what is drawn over the
    // screen picture matches it. A negative or non-finite time is passed over.
    if (std::isfinite(frames.sourceTime) && frames.sourceTime >= 0 && frames.screen) t = frames.sourceTime;

    const Key key{devicePixels(), store_.settingsRevision(), store_.pathsReady(), store_.cropping(), t};
    // With no new picture and an equal key, the job would repeat the last one, so a paused editor
    // stops here.
    if (!fresh && lastKey_ && *lastKey_ == key && lastFrame_) return;
    // A tick that ends here leaves lastKey_ as it was, so its key is not taken for a submitted
    // one.
    if (!lastFrame_ || key.pixels.isEmpty()) return;  // nothing decoded yet
    lastKey_ = key;

    PreviewRenderWorker::Job job;
    job.screen = *lastFrame_;
    // lastCam_ is kept while the webcam is switched off, so switching it on again needs no new
    // frame from the player.
    job.webcam = store_.settings().webcamEnabled ? lastCam_ : std::nullopt;
    job.time = t;
    job.pixels = key.pixels;
    job.pixelRatio = devicePixelRatioF();
    job.setup = currentSetup();
    worker_->submit(std::move(job));
}

void PreviewView::frameArrived(PreviewRenderWorker::Frame frame) {
    shown_ = std::move(frame);
    update();
}

void PreviewView::setCornerRadius(double radius) {
    // Negative and non-finite radii become 0. A stored NaN would never equal itself and would ask
    // for a repaint on each call.
    radius = std::isfinite(radius) ? std::max(0.0, radius) : 0.0;
    if (radius == cornerRadius_) return;
    cornerRadius_ = radius;
    update();
}

// `image` must not be null, because the rounded path divides by its width and height. Both callers
// see to that.
void PreviewView::drawPicture(QPainter& p, const QImage& image, const QRectF& box) {
    if (cornerRadius_ <= 0) {
        // Smoothing is needed only when the picture is scaled; at its own size it is drawn as it
        // is.
        if (box.size() != image.deviceIndependentSize()) p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(box, image);
        return;
    }
    // The picture as a brush, laid pixel for pixel over `box`, filling the
    // rounded shape: the shape's edge is antialiased, unlike a clip path's.
    QImage texture = image;
    // Set on a copy so the brush is measured in plain pixels: an image 1600 pixels wide in a box
    // of 800 points gets a scale of 0.5.
    texture.setDevicePixelRatio(1);
    QTransform place;
    // QTransform applies the later call to the points first, so the picture is scaled and then
    // moved, and the box's position is not scaled.
    place.translate(box.x(), box.y());
    place.scale(box.width() / texture.width(), box.height() / texture.height());
    QBrush brush(texture);
    brush.setTransform(place);
    p.setRenderHint(QPainter::Antialiasing);
    if (box.size() != image.deviceIndependentSize()) p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    // The brush repeats beyond the picture: a frame smaller than the view
    // (one made for the size before a resize) is held inside its own box.
    p.setClipRect(box, Qt::IntersectClip);
    // The rounded shape is that of the whole view, not of `box`, so a smaller picture loses only
    // what lies beneath the view's own corners.
    p.drawPath(continuousRoundedRect(QRectF(rect()), cornerRadius_));
}

void PreviewView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (snapshot_) {
        const QImage still = store_.stillFrame(size());
        // Without a still frame the view's shape is filled with the paper colour, rounded like the
        // picture would be.
        if (still.isNull()) {
            QPainterPath area;
            area.addRect(QRectF(rect()));
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(cornerRadius_ > 0 ? continuousRoundedRect(QRectF(rect()), cornerRadius_) : area,
                       tokensFor(this).paper);
            return;
        }
        QSizeF shown = still.deviceIndependentSize();
        // Fitted whole and centred: a still of 400 by 200 points in a 300 by 300 view becomes 300
        // by 150, with 75 points above and below.
        shown.scale(size(), Qt::KeepAspectRatio);
        const QRectF box((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
        drawPicture(p, still, box);
        return;
    }
    if (!shown_) return;
    const double ratio = devicePixelRatioF();
    // A frame made for another size (the view was just resized) is drawn
    // centred as it is until the one for the new size arrives.
    const QPoint offset = shown_->pixels == devicePixels()
                              ? shown_->offset
                              : QPoint((devicePixels().width() - shown_->image.width()) / 2,
                                       (devicePixels().height() - shown_->image.height()) / 2);
    // The offset is in device pixels and the painter works in points: 30 pixels at a ratio of 2
    // are 15 points.
    drawPicture(p, shown_->image, QRectF(QPointF(offset) / ratio, shown_->image.deviceIndependentSize()));
    ++paints_;
}

// ---- running only while seen --------------------------------------------------------

void PreviewView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Repeated on each show, as the view may have moved to another window since the last one.
    watchWindow();
    updateRunning();
}

void PreviewView::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    updateRunning();
}

void PreviewView::watchWindow() {
    QWidget* top = window();
    if (top != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        top->installEventFilter(this);
    }
    // The native window is watched as well as the widget, because expose events go to the QWindow.
    // It can be null until the window has been created.
    QWindow* handle = top->windowHandle();
    if (handle != watchedHandle_) {
        if (watchedHandle_) watchedHandle_->removeEventFilter(this);
        watchedHandle_ = handle;
        if (handle) handle->installEventFilter(this);
    }
}

bool PreviewView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowStateChange:
        case QEvent::Expose:
        case QEvent::Show:
        case QEvent::Hide:
            // After the window has taken the event, so its new state is read.
            QMetaObject::invokeMethod(this, &PreviewView::updateRunning, Qt::QueuedConnection);
            break;
        default: break;
    }
    // The events are only observed; the base result lets them go on to the window.
    return QWidget::eventFilter(watched, event);
}

void PreviewView::updateRunning() {
    if (!worker_) return;
    QWidget* top = window();
    QWindow* handle = top ? top->windowHandle() : nullptr;
    // A visible widget can still sit in a minimised or covered window, so the window's state and
    // exposure are checked too.
    const bool seen = isVisible() && top && !top->isMinimized() && handle && handle->isExposed();
    // Acts only on the change to being seen, so repeated window events do not restart the timer.
    // The direct displayFrame call spares the first picture a wait of one interval.
    if (seen && !timer_.isActive()) {
        timer_.start();
        displayFrame();
    } else if (!seen) {
        timer_.stop();
    }
}

}  // namespace vantrel
