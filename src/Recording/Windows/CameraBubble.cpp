/*
 * Keeps a round camera preview in step with the store. update() is the single decision point: it
 * reads the phase, the options, the camera list and the remembered main window, then calls show()
 * or hide(). Opening and closing the camera are queued on a serial queue, so they run in the order
 * they were asked for. Frames come in through a sink, are left in the shared Latest and are picked
 * up on the main thread, which alone touches the widgets. Size and place live in the settings and
 * are read back whenever the panel is placed.
 */
#include "Recording/Windows/CameraBubble.h"

#include "Platform/Base/SerialQueue.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Core/SettingsStore.h"
#include "Recording/CameraRecorder.h"
#include "Recording/RecorderStore.h"
#include "Recording/Windows/FloatingWindow.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

using Kind = RecorderStore::Phase::Kind;

namespace {

const QString kSizeKey = "cameraBubbleSize";
// savePlace() writes both coordinates together, so placement() takes the presence of this key as
// the sign that a place was saved.
const QString kXKey = "cameraBubbleX";
const QString kYKey = "cameraBubbleY";

// Where the preview's camera is opened and closed: opening a device can take
// a while, and the interface never waits for it.
SerialQueue& previewQueue() {
    // Allocated and never deleted, so work still queued at exit cannot meet a destroyed queue.
    static SerialQueue* queue = new SerialQueue("vantrel.camera.preview");
    return *queue;
}

// The camera the preview shows, touched only on the preview queue.
struct PreviewSession {
    std::shared_ptr<CameraSource> source;
    std::optional<CameraSource::Input> input;
    // 0 stands for no sink; close() relies on it to skip the removal.
    int sink = 0;
    // The sink is removed before the source is let go: another holder may keep the source alive,
    // and it would go on feeding a sink nobody wants. Closing twice does no harm.
    void close() {
        if (source && sink) source->removeSink(sink);
        source.reset();
        input.reset();
        sink = 0;
    }
};
PreviewSession& session() {
    static PreviewSession s;
    return s;
}

}  // namespace

// ---- The view ----

BubbleView::BubbleView(QWidget* parent) : QWidget(parent) {
    setAccessibleName("Camera preview");
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void BubbleView::setFrame(QImage frame) {
    frame_ = std::move(frame);
    update();
}

// The black disc is painted first, so a bubble without a frame is black instead of empty. The
// ring's pen is 3 wide and its ellipse is inset by 1.5, which keeps the whole stroke inside the
// widget.
void BubbleView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = QRectF(rect());
    QPainterPath circle;
    circle.addEllipse(r);
    p.fillPath(circle, Qt::black);
    if (!frame_.isNull()) {
        p.save();
        p.setClipPath(circle);
        // Mirrored, so the user sees themselves as in a mirror.
        p.drawImage(r, frame_.mirrored(true, false));
        p.restore();
    }
    p.setPen(QPen(QColor(255, 255, 255, int(0.9 * 255)), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
}

// Keeps the distance from the window's corner to the pointer. Pressed at (510, 420) with the
// window at (400, 300), the offset is (110, 120); a pointer moved to (530, 420) then puts the
// window at (420, 300).
void BubbleView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) dragOffset_ = e->globalPosition().toPoint() - window()->pos();
}

void BubbleView::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) window()->move(e->globalPosition().toPoint() - dragOffset_);
}

// popup() returns at once, so the menu cannot be deleted here; it deletes itself when it closes.
// The provider must therefore hand over a new menu each time.
void BubbleView::contextMenuEvent(QContextMenuEvent* e) {
    if (!menuProvider) return;
    if (QMenu* menu = menuProvider()) {
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(e->globalPos());
    }
}

// ---- The bubble ----

CameraBubble& CameraBubble::shared() {
    static CameraBubble* bubble =
        new CameraBubble(RecorderStore::shared(), SettingsStore::shared(), CameraRecorder::systemResolver());
    return *bubble;
}

CameraBubble::CameraBubble(RecorderStore& store, SettingsStore& settings, Resolver resolver)
    : store_(store), settings_(settings), resolver_(std::move(resolver)) {}

// The close has to be queued before the queue is drained. The panel has no parent, so it is
// deleted here, and the view goes with it as its child.
CameraBubble::~CameraBubble() {
    stopSession();
    previewQueue().drain();
    delete panel_;
}

void CameraBubble::install(std::function<bool(const QWindow*)> isHomeWindow) {
    isHomeWindow_ = std::move(isHomeWindow);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app) {
        connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
            // Ordinary windows only: not the bubble, the toolbar, menus or tips.
            if (!w || w->type() != Qt::Window || (w->flags() & Qt::WindowStaysOnTopHint)) return;
            remember(w);
            update();
        });
        // The window that already has the focus sends no change signal, so it is picked up here.
        if (QWindow* w = app->focusWindow(); w && w->type() == Qt::Window) remember(w);
    }
    // The store keeps this callback and may outlive the bubble, hence the guarded pointer.
    QPointer<CameraBubble> self(this);
    store_.onCameraOptionsChange = [self] {
        if (self) self->update();
    };
    update();
}

// Only one window is watched at a time: the filter leaves the old window before it goes to the new
// one.
void CameraBubble::remember(QWindow* window) {
    if (lastMainWindow_ == window) return;
    if (lastMainWindow_) lastMainWindow_->removeEventFilter(this);
    lastMainWindow_ = window;
    window->installEventFilter(this);
}

// Serves two watched objects. Moves of the panel are saved unless placing_ says that the program
// is making them. Changes of the main window are answered through a queued call, because its
// visibility and state may not have settled while the event is still being delivered. Returning
// false lets every event go on to its target.
bool CameraBubble::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_ && event->type() == QEvent::Move && !placing_) savePlace();
    if (watched == lastMainWindow_ && (event->type() == QEvent::Hide || event->type() == QEvent::Close ||
                                       event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show))
        QMetaObject::invokeMethod(this, &CameraBubble::update, Qt::QueuedConnection);
    return false;
}

// Without a remembered window or a test from install() the answer is false, and the bubble then
// shows during a take only.
bool CameraBubble::homeWindowShowing() const {
    const QWindow* w = lastMainWindow_;
    return w && isHomeWindow_ && isHomeWindow_(w) && w->isVisible() && !(w->windowStates() & Qt::WindowMinimized);
}

// Camera, preview and a non-empty camera list are needed in every case. With these met, an idle
// store and a minimized home window hide the bubble, while a countdown shows it whatever the home
// window does.
void CameraBubble::update() {
    const Kind k = store_.phase().kind;
    const bool during =
        k == Kind::countingDown || k == Kind::waitingForStart || k == Kind::recording || k == Kind::finishing;
    const RecordingOptions& o = store_.options();
    if (!(o.camera && o.cameraPreview && !store_.cameras().empty() && (during || homeWindowShowing()))) {
        hide();
        return;
    }
    wanted_ = true;
    // This system asks no permission for cameras: a camera that cannot be
    // opened shows as a black bubble.
    show();
}

// Runs again on each update() that wants the bubble, so each step must bear repeating: the session
// keeps a camera that already fits, and the panel is placed only while hidden, so that a bubble
// the user dragged stays where it is.
void CameraBubble::show() {
    const auto display = store_.currentDisplay();
    if (!panel_) makePanel();
    startSession(store_.options().cameraID);
    if (!panel_->isVisible()) {
        const int d = int(size());
        QScreen* screen = FloatingWindow::screenFor(display);
        std::vector<QRect> screens;
        for (QScreen* s : QGuiApplication::screens()) screens.push_back(s->availableGeometry());
        placing_ = true;
        panel_->setGeometry(placement(screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900), d, screens));
        placing_ = false;
        layout();
    }
    panel_->show();
    panel_->raise();
}

// The session is stopped only when a visible panel goes away, so repeated calls queue no further
// closes.
void CameraBubble::hide() {
    wanted_ = false;
    if (panel_ && panel_->isVisible()) {
        panel_->hide();
        stopSession();
    }
}

void CameraBubble::makePanel() {
    const int d = int(size());
    panel_ = new QWidget();
    panel_->setObjectName("CameraBubble");
    panel_->setWindowTitle("Camera preview");
    FloatingWindow::setUp(panel_);
    auto* box = new QVBoxLayout(panel_);
    box->setContentsMargins(0, 0, 0, 0);
    view_ = new BubbleView(panel_);
    box->addWidget(view_);
    QPointer<CameraBubble> self(this);
    view_->menuProvider = [self]() -> QMenu* { return self ? self->contextMenu() : nullptr; };
    panel_->resize(d, d);
    panel_->installEventFilter(this);
}

// Must follow a change of the panel's size, or the view and the cut-out circle keep the old side.
void CameraBubble::layout() {
    if (!panel_) return;
    const int w = panel_->width();
    view_->setGeometry(0, 0, w, w);
    FloatingWindow::applyOutline(panel_, QRegion(0, 0, w, w, QRegion::Ellipse));
}

// Everything the queued work needs is copied on the main thread first; it holds no pointer to the
// bubble, which may be gone when it runs. The view is only used back on the main thread.
void CameraBubble::startSession(const std::optional<std::string>& deviceID) {
    const int side = int(size());
    std::weak_ptr<Latest> latest = latest_;
    QPointer<BubbleView> view = view_;
    previewQueue().async([resolver = resolver_, deviceID, side, latest, view] {
        PreviewSession& s = session();
        const auto input = resolver(deviceID);
        if (!input) return s.close();  // no camera: the bubble stays black
        // The same camera, still working, is kept as it is, along with the picture side its sink
        // was made with.
        if (s.source && s.input == input && !s.source->isLost()) return;
        // The old camera is let go before the new one is acquired, as a device takes one opener.
        s.close();
        s.source = CameraSource::acquire(*input);
        if (!s.source) return;
        s.input = input;
        s.sink = s.source->addSink([latest, view, side](const CameraFrame& frame, double) {
            auto shared = latest.lock();
            if (!shared) return;
            // Scaled before the lock is taken, so the main thread never waits for the conversion.
            QImage image = frame.toImage(QSize(side, side));
            std::lock_guard lock(shared->mutex);
            shared->image = std::move(image);
            // One delivery at a time is under way. If three frames arrive before the main thread
            // gets to it, the first posts, the other two only replace the image, and the third is
            // shown.
            if (shared->posted) return;
            shared->posted = true;
            runOnMainThread([latest, view] {
                auto shared = latest.lock();
                if (!shared || !view) return;
                QImage newest;
                {
                    std::lock_guard lock(shared->mutex);
                    newest = std::move(shared->image);
                    // Cleared under the same lock that takes the image, so the next frame posts
                    // again and none is stranded.
                    shared->posted = false;
                }
                if (!newest.isNull()) view->setFrame(std::move(newest));
            });
        });
    });
}

void CameraBubble::stopSession() {
    previewQueue().async([] { session().close(); });
}

// The enum's values are the side in points. A missing or unknown number, say 200 or 150, gives
// medium.
CameraBubble::Size CameraBubble::size() const {
    const auto points = settings_.number(kSizeKey);
    if (points && *points == 140) return Size::small;
    if (points && *points == 280) return Size::large;
    return Size::medium;
}

// The middle decides, so a bubble partly over an edge keeps its place, while one whose screen is
// gone returns to the corner. With 1440 x 900 available at the origin and a side of 200, the
// corner place is x = 1440 - 200 - 28 = 1212 and y = 672.
QRect CameraBubble::placement(const QRect& available, int d, const std::vector<QRect>& screens) const {
    if (settings_.contains(kXKey)) {
        const int x = int(settings_.number(kXKey).value_or(0));
        const int y = int(settings_.number(kYKey).value_or(0));
        const QPoint middle(x + d / 2, y + d / 2);
        for (const QRect& s : screens)
            if (s.contains(middle)) return QRect(x, y, d, d);
    }
    return QRect(available.x() + available.width() - d - kMargin, available.y() + available.height() - d - kMargin, d,
                 d);
}

void CameraBubble::setSize(Size s) {
    const int d = int(s);
    settings_.setValue(kSizeKey, d);
    if (panel_) {
        // QRect::center() rounds down for even sides, which the + 1 below makes up for. From x 100
        // and side 200 it gives 199; a side of 280 then starts at 199 - 140 + 1 = 60, and the true
        // middle stays at 200.
        const QPoint middle = panel_->geometry().center();
        placing_ = true;
        panel_->setGeometry(middle.x() - d / 2 + 1, middle.y() - d / 2 + 1, d, d);
        placing_ = false;
        layout();
        // The preview is made at the new size from the next frame on.
        if (panel_->isVisible()) {
            // Without the stop, startSession() would find the same camera and keep the sink with
            // the old side.
            stopSession();
            startSession(store_.options().cameraID);
        }
    }
    savePlace();
}

void CameraBubble::savePlace() {
    if (!panel_) return;
    settings_.setValue(kXKey, double(panel_->x()));
    settings_.setValue(kYKey, double(panel_->y()));
}

// Any other number is ignored.
void CameraBubble::pickSize(int points) {
    if (points == 280) setSize(Size::large);
    else if (points == 200) setSize(Size::medium);
    else if (points == 140) setSize(Size::small);
}

// Only the option changes here; hiding the panel is left to update(), which reads it.
void CameraBubble::hidePreview() { store_.setCameraPreview(false); }

// The menu has no parent and belongs to the caller; BubbleView makes it delete itself.
QMenu* CameraBubble::contextMenu() {
    auto* menu = new QMenu();
    const Size current = size();
    for (auto [s, title] : {std::pair{Size::small, "Small"}, {Size::medium, "Medium"}, {Size::large, "Large"}}) {
        QAction* a = menu->addAction(title);
        a->setCheckable(true);
        a->setChecked(s == current);
        a->setData(int(s));
        connect(a, &QAction::triggered, this, [this, s] { pickSize(int(s)); });
    }
    menu->addSeparator();
    connect(menu->addAction("Hide Camera Preview"), &QAction::triggered, this, &CameraBubble::hidePreview);
    return menu;
}

}  // namespace vantrel
