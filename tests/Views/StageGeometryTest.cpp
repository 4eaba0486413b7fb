// The stage's arithmetic as tables: header and hint texts, where the canvas
// card sits, the webcam bubble's hit box, and the crop editor's handles,
// drags, locks, marks and label.
#include "Editor/Store/EditorStore.h"
#include "Editor/Views/CropGeometry.h"
#include "Editor/Views/StageGeometry.h"
#include "EditorEngine/FrameRenderer.h"
#include "Timeline/OutputClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantrel {
namespace {

using CropGeometry::Mode;
using StageGeometry::UnitPoint;

// Checks the pure functions that place things on the stage and turn pointer presses into crop
// rectangles, with no window or store instance needed. Most tests walk a table of rows, each under
// a trace naming the row, so a failure points at its input. Two coordinate systems meet here:
// canvas points, in which presses are classified and cards, boxes and labels are placed, and unit
// coordinates from 0 to 1 over the video, in which crops are kept and dragged. A crop drag runs
// through two of the functions: classify picks a mode from the press, and updated turns that mode
// and the pointer's place into a rectangle.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares within 1e-9 because the drags add and subtract decimals such as 0.6 and 0.05, which
// doubles don't hold exactly.
void expectRect(const CropRect& got, const CropRect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.width, want.width, 1e-9);
    EXPECT_NEAR(got.height, want.height, 1e-9);
}

TEST(StageGeometry, ChipAndHintTexts) {
    EXPECT_EQ(StageGeometry::chipText(AspectRatio::auto_, OutputClock{}), QString::fromUtf8("Original · 0:00"));
    // The chip drops the fraction of a second instead of rounding it: 65.7 seconds reads 1:05, not
    // 1:06.
    const OutputClock clock = OutputClock::make({{0, 65.7}}, 1, {});
    EXPECT_EQ(StageGeometry::chipText(AspectRatio::vertical, clock), QString::fromUtf8("9:16 · 1:05"));
    EXPECT_EQ(StageGeometry::aspectLabel(AspectRatio::classic), "4:3");

    struct Row {
        bool cropping, adding, aiming;
        const char* text;
    };
    // Rows run in order of precedence. The modes can overlap, and cropping wins over adding, which
    // wins over aiming; with none of them there is no hint at all, marked here by a null text.
    const Row rows[] = {
        {true, true, true, "Drag the frame to move · pull the corners to resize · Done when it looks right"},
        {false, true, true, "Click on the preview to place the zoom focus"},
        {false, false, true, "Click on the preview to re-aim this zoom"},
        {false, false, false, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text ? r.text : "none");
        const auto hint = StageGeometry::hintText(r.cropping, r.adding, r.aiming);
        if (r.text) EXPECT_EQ(hint, QString::fromUtf8(r.text));
        else EXPECT_FALSE(hint);
    }
}

TEST(StageGeometry, TheCardFitsInsideTheMarginsAndIsCentred) {
    struct Row {
        int sourceW, sourceH;
        QSizeF area;
        QRectF card;
    };
    // In the first three rows the height decides: 600 less 32 above and below leaves 536, and the
    // width follows from the source's shape. What remains is split evenly, so the tall card starts
    // at (1058 - 302) / 2 = 378. In the small area the room left is only 60 by 20, so the card
    // stays at its least size of 64 by 36 and is still centred: (100 - 64) / 2 = 18.
    const Row rows[] = {
        {1920, 1080, {1058, 600}, {52, 32, 954, 536}},   // wide: held by the height
        {1080, 1920, {1058, 600}, {378, 32, 302, 536}},  // tall
        {1080, 1080, {1058, 600}, {261, 32, 536, 536}},  // square
        {1920, 1080, {100, 60}, {18, 12, 64, 36}},       // 40 points of room each way, base width 64
        {1920, 1080, {0, 0}, {-32, -18, 64, 36}},        // never empty: it reaches past the area
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.sourceW) + "x" + std::to_string(r.sourceH) + " in " +
                     std::to_string(r.area.width()) + "x" + std::to_string(r.area.height()));
        VantrelMeta meta;
        meta.width = r.sourceW;
        meta.height = r.sourceH;
        // Default settings matter: they add no padding and leave the aspect to the recording, so
        // the video's width must equal the card's.
        const FrameRenderer renderer(meta, EditorSettings{});
        const auto fit = StageGeometry::fit(renderer, r.area);
        EXPECT_EQ(fit.card, r.card);
        EXPECT_EQ(fit.dims.canvasW, r.card.width());
        EXPECT_EQ(fit.dims.videoW, r.card.width()) << "no padding: the video fills the card";
    }
}

TEST(StageGeometry, WebcamHitBoxIsTheBubblesSquare) {
    CanvasDims d;
    d.videoW = 1000;
    d.canvasH = d.videoH = 562;
    d.videoOffX = 10;
    d.videoOffY = 20;
    const CanvasGeometry::Point centre{0.5, 0.5};  // at (510, 301); radius 100
    struct Row {
        QPointF p;
        double size;
        bool hit;
    };
    // With a radius of 100 the square runs from 410 to 610 across and from 201 to 401 down, and
    // its far edges count as inside. The corner (610, 401) is about 141 points from the centre, so
    // a test against the circle would miss it; 409.5 and 401.01 fall just outside the square.
    const Row rows[] = {
        {{510, 301}, 20, true},    {{610, 401}, 20, true},  // the square's corner, outside the circle
        {{409.5, 202}, 20, false}, {{510, 401.01}, 20, false}, {{510, 301}, kNaN, false},  // a broken size hits nothing
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.p.x()) + "," + std::to_string(r.p.y()));
        EXPECT_EQ(StageGeometry::webcamHit(d, centre, r.size, r.p), r.hit);
    }
    // Both conversions include the video's offset: (510 - 10) / 1000 and (301 - 20) / 562 are each
    // 0.5, and a unit x of 1 lands at 10 + 1000 = 1010.
    EXPECT_EQ(StageGeometry::toUnit(d, {510, 301}), (UnitPoint{0.5, 0.5}));
    EXPECT_EQ(StageGeometry::toCanvas(d, {1, 0}), QPointF(1010, 20));

    EXPECT_TRUE(StageGeometry::hasVideoArea(d));
    // A unit coordinate is a distance divided by the video's size, so a size that is zero,
    // negative or not finite must be caught before it is used as a divisor.
    for (double bad : {0.0, -1.0, kNaN, std::numeric_limits<double>::infinity()}) {
        CanvasDims e = d;
        e.videoH = bad;
        EXPECT_FALSE(StageGeometry::hasVideoArea(e)) << bad;
    }
    // NaN has to be handled on its own, since it compares false with both limits and a plain clamp
    // would let it through. Here it becomes 0, while 1.5 is held at 1.
    EXPECT_EQ(StageGeometry::clampUnit(UnitPoint{kNaN, 1.5}), (UnitPoint{0, 1}));
    EXPECT_EQ(StageGeometry::clampUnit(-0.2), 0);
}

TEST(CropGeometry, PressesTakeHandlesWithinTenPointsOnBothSidesOfTheEdge) {
    const QRectF box(100, 100, 300, 200);
    for (int i = 0; i < CropGeometry::kHandleCount; ++i) {
        SCOPED_TRACE("handle " + std::to_string(i));
        const QPointF h = CropGeometry::handlePoint(box, i);
        // The reach is measured on each axis by itself: at 9.9 points both ways the press is about
        // 14 points from the handle and still takes it. The limit is exclusive, as the press at
        // exactly 10 points below shows.
        for (QPointF off : {QPointF(-9.9, -9.9), QPointF(9.9, 9.9), QPointF(-9.9, 9.9), QPointF(9.9, -9.9)})
            EXPECT_EQ(CropGeometry::classify(box, h + off), (Mode{Mode::resize, i}));
        // Ten points out from the box, away from every line: no handle.
        const QPointF out(h.x() < box.center().x()   ? -10
                          : h.x() > box.center().x() ? 10
                                                     : 0,
                          h.y() < box.center().y()   ? -10
                          : h.y() > box.center().y() ? 10
                                                     : 0);
        EXPECT_EQ(CropGeometry::classify(box, h + out).kind, Mode::draw);
    }
    EXPECT_EQ(CropGeometry::classify(box, {250, 200}), (Mode{Mode::move, 0}));
    EXPECT_EQ(CropGeometry::classify(box, {50, 200}), (Mode{Mode::draw, 0}));
    // Crowded handles on a small box: the lower index wins.
    EXPECT_EQ(CropGeometry::classify(QRectF(100, 100, 15, 15), {105, 100}), (Mode{Mode::resize, 0}));
    // Handle 0 is 18 points away across and the top midpoint, at 107.5, is 10.5 away, so both are
    // out of reach. The top-right corner, at (115, 100), is the first that fits. In the press
    // before it the midpoint was nearer than the corner, yet index order decided.
    EXPECT_EQ(CropGeometry::classify(QRectF(100, 100, 15, 15), {118, 95}), (Mode{Mode::resize, 2}));
}

TEST(CropGeometry, PressesWithinEightPointsOfALineTakeItsCornerAlongTheMarkElseItsEdge) {
    using enum CropGeometry::Handle;
    const QRectF box(100, 100, 300, 200);  // corner marks 18 points long
    struct Row {
        QPointF at;
        Mode mode;
    };
    // The mark's length decides between corner and edge. At (398, 117) the press is 17 points down
    // from the top-right corner, beyond the handle's own reach of 10 but within the 18-point mark,
    // so it takes the corner. At (160, 102) it is 60 points along and takes the edge. The distance
    // of 8 from the line is exclusive: 307.9 still takes the bottom edge at 300, while 108 and 92
    // miss the top one at 100.
    const Row rows[] = {
        // Two points inside a corner, along its mark: the corner.
        {{102, 102}, {Mode::resize, topLeft}},
        {{115, 102}, {Mode::resize, topLeft}},
        {{102, 116}, {Mode::resize, topLeft}},
        {{385, 298}, {Mode::resize, bottomRight}},
        {{398, 117}, {Mode::resize, topRight}},
        {{117, 293}, {Mode::resize, bottomLeft}},
        // Along an edge, past the marks and the midpoints' squares, on either side.
        {{160, 102}, {Mode::resize, top}},
        {{160, 94}, {Mode::resize, top}},
        {{330, 307.9}, {Mode::resize, bottom}},
        {{102, 150}, {Mode::resize, left}},
        {{407.5, 260}, {Mode::resize, right}},
        // Eight points or more from every line: move inside, draw outside.
        {{160, 108}, {Mode::move, 0}},
        {{108, 150}, {Mode::move, 0}},
        {{160, 92}, {Mode::draw, 0}},
        {{90, 90}, {Mode::draw, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.at.x()) + "," + std::to_string(r.at.y()));
        EXPECT_EQ(CropGeometry::classify(box, r.at), r.mode);
    }
}

TEST(CropGeometry, DragsGiveTheirRectangles) {
    const double wide = 16.0 / 9;
    const CropRect start{0.2, 0.2, 0.4, 0.4};
    struct Row {
        const char* what;
        Mode mode;
        CropRect start;
        // Where the button went down and where the pointer is now. A move uses their difference; a
        // draw takes them as opposite corners, in either order.
        UnitPoint press, p;
        CropAspectLock lock;
        // The recording's width over its height. Unit coordinates stretch each axis by its own
        // length, so a lock can't be worked out without it.
        double source;
        CropRect want;
    };
    // A lock shrinks the dragged rectangle to the aspect and centres it there; it doesn't hold the
    // opposite corner. For 1:1 on 16:9 the unit ratio is 9/16, so a draw of 0.4 by 0.4 becomes
    // 0.225 wide around its middle at 0.3, starting at 0.1875. For 4:3 the ratio is (4/3) / (16/9)
    // = 0.75, giving 0.3 by 0.4, even though that pointer never moved.
    const Row rows[] = {
        {"move pins at the far edge",
         {Mode::move},
         start,
         {0.5, 0.5},
         {1, 1},
         CropAspectLock::free,
         wide,
         {0.6, 0.6, 0.4, 0.4}},
        {"move pins at the near edge",
         {Mode::move},
         start,
         {0.5, 0.5},
         {0, 0},
         CropAspectLock::free,
         wide,
         {0, 0, 0.4, 0.4}},
        {"a move keeps any aspect under a lock",
         {Mode::move},
         start,
         {0.5, 0.5},
         {0.6, 0.5},
         CropAspectLock::square,
         wide,
         {0.3, 0.2, 0.4, 0.4}},
        {"top-left past the right edge stops 0.05 before it",
         {Mode::resize, 0},
         start,
         {0.2, 0.2},
         {0.9, 0.3},
         CropAspectLock::free,
         wide,
         {0.55, 0.3, 0.05, 0.3}},
        {"bottom handle beyond the picture",
         {Mode::resize, 5},
         start,
         {0.4, 0.6},
         {0.4, 1},
         CropAspectLock::free,
         wide,
         {0.2, 0.2, 0.4, 0.8}},
        {"draw from bottom-right to top-left",
         {Mode::draw},
         start,
         {0.8, 0.7},
         {0.3, 0.2},
         CropAspectLock::free,
         wide,
         {0.3, 0.2, 0.5, 0.5}},
        {"a draw that hardly moved keeps the rectangle",
         {Mode::draw},
         start,
         {0.5, 0.5},
         {0.505, 0.505},
         CropAspectLock::free,
         wide,
         start},
        {"a short draw is at least 0.05 a side",
         {Mode::draw},
         start,
         {0.5, 0.5},
         {0.52, 0.5},
         CropAspectLock::free,
         wide,
         {0.5, 0.5, 0.05, 0.05}},
        {"a draw against the far edges stays inside",
         {Mode::draw},
         start,
         {0.98, 0.97},
         {1, 0.99},
         CropAspectLock::free,
         wide,
         {0.95, 0.95, 0.05, 0.05}},
        {"1:1 on a wide recording is 9/16 in unit terms",
         {Mode::draw},
         start,
         {0.1, 0.1},
         {0.5, 0.5},
         CropAspectLock::square,
         wide,
         {0.1875, 0.1, 0.225, 0.4}},
        {"original on a square recording, right handle +0.1",
         {Mode::resize, 3},
         start,
         {0.6, 0.4},
         {0.7, 0.4},
         CropAspectLock::original,
         1,
         {0.25, 0.2, 0.4, 0.4}},
        {"4:3 on a wide recording",
         {Mode::resize, 4},
         start,
         {0.6, 0.6},
         {0.6, 0.6},
         CropAspectLock::classic,
         wide,
         {0.25, 0.2, 0.3, 0.4}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The drag carries the rectangle as it was at the press, so the result depends on the
        // current point and not on the steps taken to reach it.
        const CropRect got = CropGeometry::updated({r.mode, r.start, r.press}, r.p, r.lock, r.source);
        expectRect(got, r.want);
        // The near edges must hold exactly, which the tolerance above would not prove. The far
        // edges get 1e-12 of slack, because adding position and size can round to just over 1.
        EXPECT_GE(got.x, 0);
        EXPECT_GE(got.y, 0);
        EXPECT_LE(got.x + got.width, 1 + 1e-12);
        EXPECT_LE(got.y + got.height, 1 + 1e-12);
    }
}

TEST(CropGeometry, SizelessMetadataGivesFiniteLocks) {
    struct Row {
        int w, h;
        double aspect;
    };
    // A width or height below 1 counts as 1, so the quotient stays finite and above zero: -4 by
    // 1080 gives 1/1080, and 1920 by 0 gives 1920.
    const Row rows[] = {{1920, 1080, 1920.0 / 1080},
                        {0, 1080, 1.0 / 1080},
                        {-4, 1080, 1.0 / 1080},
                        {1920, 1, 1920},
                        {1920, 0, 1920},
                        {0, 0, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
        const double a = EditorStore::sourceAspect(r.w, r.h);
        EXPECT_DOUBLE_EQ(a, r.aspect);
        // Takes each lock through these extreme aspects, where a fitted side can become very thin
        // but must stay finite and inside the picture.
        for (auto lock : allCases<CropAspectLock>()) {
            const CropRect c = CropGeometry::locked({0.05, 0.05, 0.9, 0.9}, lock, a);
            for (double v : {c.x, c.y, c.width, c.height}) {
                EXPECT_TRUE(std::isfinite(v)) << rawValue(lock);
                EXPECT_GE(v, 0);
                EXPECT_LE(v, 1);
            }
        }
    }
}

TEST(CropGeometry, MarksAndLabel) {
    struct Arm {
        QSizeF size;
        double k;
    };
    // An arm is a third of the shorter side, at most 18: 45 gives 15 and 30 gives 10, while 54 is
    // just where the cap is reached. The rectangle's position plays no part.
    for (const Arm& a : {Arm{{300, 200}, 18}, Arm{{54, 100}, 18}, Arm{{45, 100}, 15}, Arm{{100, 30}, 10}})
        EXPECT_DOUBLE_EQ(CropGeometry::armLength(QRectF(QPointF(7, 9), a.size)), a.k) << a.size.width();

    CanvasDims d;
    d.videoOffY = 50;
    d.videoW = 1000;
    d.videoH = 562;
    // Above the box from 28 points below the video's top, inside it closer to
    // the top; never past the video's right edge.
    EXPECT_EQ(CropGeometry::labelOrigin(QRectF(120, 78, 300, 200), d, 80), QPointF(120, 52));
    // The video's top is at 50, so a box at 78 has exactly the 28 points needed and its label goes
    // 26 above, at 52. At 77.9 the label moves inside, 6 below the box's top.
    EXPECT_EQ(CropGeometry::labelOrigin(QRectF(120, 77.9, 300, 200), d, 80), QPointF(120, 83.9));
    // An 80-point label starting at 950 would pass the right edge at 1000, so it is pulled back to
    // 920.
    EXPECT_EQ(CropGeometry::labelOrigin(QRectF(950, 100, 50, 50), d, 80), QPointF(920, 74));

    struct Size {
        int w, h;
        CropRect r;
        const char* text;
    };
    // Each side is the fraction of the recording's pixels, rounded: 0.3333 of 1920 is 639.936,
    // shown as 640. For 3 by 5 the halves 1.5 and 2.5 become 2 and 3, where rounding to even would
    // give 2 for both. NaN must be turned into 0 before it becomes an integer, as C++ leaves that
    // conversion undefined.
    const Size sizes[] = {
        {1920, 1080, {0, 0, 1, 1}, "1920 × 1080"},
        {1920, 1080, {0.5, 0.5, 0.3333, 0.5}, "640 × 540"},
        {3, 5, {0, 0, 0.5, 0.5}, "2 × 3"},  // halves away from zero
        {1920, 1080, {0, 0, kNaN, 1}, "0 × 1080"},
    };
    for (const Size& s : sizes) EXPECT_EQ(CropGeometry::sizeText(s.w, s.h, s.r), QString::fromUtf8(s.text));
}

}  // namespace
}  // namespace vantrel
