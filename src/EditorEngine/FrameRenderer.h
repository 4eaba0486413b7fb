#pragma once
// Turns one recording and its edit into output frames: one source frame, an
// optional webcam frame and a source time become one finished canvas with the
// background, the rounded (and possibly zoomed) video with its window bar and
// shadow, the drawn pointer, the webcam bubble, the watermark, overlays and the
// caption.
//
// A renderer belongs to one user and is used by one thread at a time (the
// editor's on the main thread, each export's on its own thread). The sprite and
// background caches it reaches are process-wide and locked, so renderers on
// different threads may draw at the same time.
//
// Everything is drawn top-left with QPainter into an opaque RGB32 canvas that
// the renderer keeps and reuses: steady rendering at one size allocates
// nothing. Background, shadow and window bar are drawn once per size and
// settings; the video, pointer and bubble are drawn once per frame with their
// combined placement and zoom.
//
// Smooth scaled drawing in this Qt splits large draws across the global thread
// pool unless it already runs on a pool thread; callers that render many frames
// on a busy machine (an export) do best to call `render` from a pool task.
#include "EditorEngine/BilinearScaler.h"
#include "EditorEngine/CanvasDims.h"
#include "EditorEngine/CanvasGeometry.h"
#include "Model/EditorSettings.h"
#include "Model/VantrelMeta.h"
#include "Timeline/CursorShapePlan.h"
#include "Timeline/SmoothedPath.h"
#include "Timeline/ZoomState.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QRegion>
#include <QTransform>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// What a layer drawn through the renderer's hooks needs to know. The painter it
// gets draws on the finished canvas, top-left, with no transform and no clip.
struct FrameLayerContext {
    double time{};  // source time
    const CanvasDims& dims;
    const EditorSettings& settings;
    QRectF video;  // the unzoomed video rectangle on the canvas
    // The video as drawn: zoomed about the zoom's pivot and cut to the canvas
    // (whole pixels); `video` itself when not zoomed.
    QRectF drawnVideo;
    // Maps a canvas point of the unzoomed video to where it is drawn.
    QTransform zoom;
    // The part of the recording `video` shows, as fractions of the recording
    // (top-left origin): the crop, or the follow window inside it. A point of
    // the recording lies on the canvas where the drawn pointer would.
    QRectF source{0, 0, 1, 1};
};

class FrameRenderer {
public:
    FrameRenderer(VantrelMeta meta, EditorSettings settings);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    const VantrelMeta& meta() const { return meta_; }
    const EditorSettings& settings() const { return settings_; }
    // Replaces the edit being drawn; the cached background and window layers
    // are dropped when the new settings differ.
    void setSettings(EditorSettings settings);

    const std::optional<SmoothedPath>& smoothedPath() const { return smoothedPath_; }
    const std::optional<SmoothedPath>& followPath() const { return followPath_; }
    void setSmoothedPath(std::optional<SmoothedPath> path) { smoothedPath_ = std::move(path); }
    void setFollowPath(std::optional<SmoothedPath> path) { followPath_ = std::move(path); }
    const CursorShapePlan& shapePlan() const { return shapePlan_; }
    double sourceW() const { return sourceW_; }
    double sourceH() const { return sourceH_; }

    // The canvas for a frame area whose long side is `baseWidth` pixels.
    CanvasDims dims(double baseWidth) const;
    // The user's crop made safe: inside the source, at least 0.01 wide and high.
    CropRect userCrop() const;
    // The webcam bubble's centre, normalised to the video rectangle: the user's
    // place when both coordinates are set (and are numbers), else the corner.
    CanvasGeometry::Point webcamCenter(const CanvasDims& d) const;

    // One output frame. `frame` is the source frame (any size; the crop and
    // follow window are fractions of it), `webcam` the camera frame or null,
    // `t` the source time. The result is canvasW x canvasH, RGB32, and stays
    // valid until the next call; copy it to keep it.
    const QImage& render(const QImage& frame, const QImage* webcam, double t, const CanvasDims& d);

    // The canvas itself, when a frame of `frameSize` shows on it whole and at
    // its own size at time t (no crop, follow window or zoom, and a video that
    // fills the canvas): a caller may write the frame's pixels straight into
    // it and pass that image to `render`, which then copies nothing. Null
    // otherwise. The image stays the canvas until the next `render`.
    QImage* directVideoCanvas(QSize frameSize, double t, const CanvasDims& d);
    // After a `render` of a frame left in place on the canvas: the canvas
    // areas drawn over it (rounded corners, pointer, bubble, watermark,
    // caption), perhaps overlapping; every other pixel is the frame's own.
    // Null when not known: the frame was not in place, or an overlay or
    // caption layer drew.
    const std::vector<QRect>* drawnOverFrame() const { return overFrameKnown_ ? &overFrame_ : nullptr; }

    // As `render` for a frame that `directVideoCanvas` accepted, which the
    // caller writes into the canvas area by area instead of whole: `write`
    // must fill the given canvas area with the frame's pixels, and is asked
    // for each area just before something is drawn over it (areas are whole
    // 2 x 2 blocks of an even-sized canvas, never twice the same pixel). The
    // rest of the canvas is left as it was, and `drawnOverFrame` lists the
    // areas; when that is null (a layer hook drew) the whole canvas was
    // written first.
    using FrameAreaWriter = std::function<void(QImage& canvas, const QRect& area)>;
    const QImage& renderOverFrame(const FrameAreaWriter& write, const QImage* webcam, double t, const CanvasDims& d);

    // The background alone (exactly canvas-sized), cached for the last dims.
    const QImage& backgroundLayer(const CanvasDims& d);
    // Drops the cached background and window layers.
    void clearBackgroundCache();

    // Overlays are drawn after the watermark (the hook is called when the edit
    // has overlays), then the caption. Captions of the plain look are the
    // renderer's own; every other look goes to the caption hook with the
    // segment showing at that time. Hooks need not restore the painter.
    using OverlayLayer = std::function<void(QPainter&, const FrameLayerContext&)>;
    using CaptionLayer = std::function<void(QPainter&, const CaptionSegment&, const FrameLayerContext&)>;
    void setOverlayLayer(OverlayLayer layer) { overlayLayer_ = std::move(layer); }
    void setCaptionLayer(CaptionLayer layer) { captionLayer_ = std::move(layer); }

    // The visible source rectangle at time t (fractions of the source, top-left
    // origin): the crop, or the follow window inside it.
    QRectF visibleSource(double t) const;

private:
    struct Stage;
    struct SpriteMemo;

    void buildStage(const CanvasDims& d);
    void beginCanvas(const CanvasDims& d);
    void markOver(const QRect& area);
    void writeFrameArea(const QRegion& area);
    bool showsWholeAtOwnSize(QSize frameSize, const QRectF& source, double zoom, const CanvasDims& d) const;
    void resetPainter();
    QRect innerRect(const QRectF& videoZoomed, double zoomedRadius) const;
    void drawUnderZoomed(double zoom, QPointF pivot, const QRect& inner);
    void drawCursor(double t, const QRectF& crop, const CanvasDims& d, double zoom, QPointF pivot, const QRect& clip);
    const std::vector<CursorShapeLayer>& layersAt(double t, bool animate);
    void drawWebcam(const QImage& webcam, const CanvasDims& d);
    void drawWatermark(const CanvasDims& d);
    // True when the caption layer hook drew.
    bool drawCaption(double t, const CanvasDims& d, const FrameLayerContext& ctx);
    std::optional<CursorPosition> pointerAt(double t) const;

    VantrelMeta meta_;
    EditorSettings settings_;
    std::optional<SmoothedPath> smoothedPath_;
    std::optional<SmoothedPath> followPath_;
    CursorShapePlan shapePlan_;
    double sourceW_;
    double sourceH_;

    OverlayLayer overlayLayer_;
    CaptionLayer captionLayer_;

    std::unique_ptr<Stage> stage_;
    std::unique_ptr<SpriteMemo> memo_;
    QImage canvas_;
    std::unique_ptr<QPainter> painter_;
    std::vector<QRgb> cornerSave_;
    BilinearScaler scaler_;
    BilinearScaler webcamScaler_;
    QImage underScratch_;  // the window layer magnified, under zoom
    std::vector<QRect> overFrame_;
    bool overFrameKnown_ = false;
    const FrameAreaWriter* frameWriter_ = nullptr;  // during renderOverFrame
    QRegion frameWritten_;
};

}  // namespace vantrel
