#pragma once
// The webcam, live, in a small round floating window: shown while the camera
// is to be recorded and its preview is wanted, during a take or while the home
// window is the window in use. The user drags it anywhere, picks one of three
// sizes or hides it from its context menu; size and place are remembered. It
// shares the camera with the recorder (a device takes one opener), and being
// a window of this program it is left out of the screen movie.
#include "Model/DisplayInfo.h"
#include "Platform/Media/CameraSource.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMenu;
class QWindow;

namespace vantrel {

class RecorderStore;
class SettingsStore;

// The round picture: the latest camera frame, mirrored, in a white ring.
class BubbleView : public QWidget {
    Q_OBJECT
public:
    explicit BubbleView(QWidget* parent = nullptr);
    void setFrame(QImage frame);
    const QImage& frame() const { return frame_; }
    std::function<QMenu*()> menuProvider;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;

private:
    QImage frame_;
    QPoint dragOffset_;
};

class CameraBubble : public QObject {
    Q_OBJECT
public:
    enum class Size { small = 140, medium = 200, large = 280 };
    static constexpr int kMargin = 28;

    // Which camera input shows a chosen camera ID (the recorder's rule).
    using Resolver = std::function<std::optional<CameraSource::Input>(const std::optional<std::string>& id)>;

    // The application's bubble over the application's store and settings.
    static CameraBubble& shared();
    CameraBubble(RecorderStore& store, SettingsStore& settings, Resolver resolver);
    ~CameraBubble() override;

    // Once at launch: follows the store's camera options and which window is
    // in use, then decides. `isHomeWindow` tells the home window from others.
    void install(std::function<bool(const QWindow*)> isHomeWindow = {});
    // Shows or hides the bubble by the rule above; call after each phase change.
    void update();
    void pickSize(int points);
    void hidePreview();

    Size size() const;
    // Where a bubble of side `d` goes: the saved place when its middle is on a
    // screen, else 28 points in from the bottom-right corner of `available`.
    QRect placement(const QRect& available, int d, const std::vector<QRect>& screens) const;
    QMenu* contextMenu();

    QWidget* panel() const { return panel_; }
    BubbleView* view() const { return view_; }
    bool wanted() const { return wanted_; }
    // The camera shown now (none while hidden or without a camera).
    const std::shared_ptr<CameraSource>& source() const { return source_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool homeWindowShowing() const;
    void show();
    void hide();
    void makePanel();
    void startSession(const std::optional<std::string>& deviceID);
    void stopSession();
    void layout();
    void setSize(Size size);
    void savePlace();
    void remember(QWindow* window);

    RecorderStore& store_;
    SettingsStore& settings_;
    Resolver resolver_;
    std::function<bool(const QWindow*)> isHomeWindow_;
    QPointer<QWidget> panel_;
    BubbleView* view_ = nullptr;
    bool wanted_ = false;
    bool placing_ = false;
    QPointer<QWindow> lastMainWindow_;

    std::shared_ptr<CameraSource> source_;
    std::optional<CameraSource::Input> input_;
    int sink_ = 0;
    // The newest picture from the camera's thread, taken by the main thread.
    struct Latest {
        std::mutex mutex;
        QImage image;
        bool posted = false;
    };
    std::shared_ptr<Latest> latest_ = std::make_shared<Latest>();
};

}  // namespace vantrel
