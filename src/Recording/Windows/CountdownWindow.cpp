/*
 * Draws the countdown in one reusable window over a whole screen. follow() turns the store's phase
 * changes into show() and hide(); show() puts a new digit widget into the window each time, and
 * hide() removes it again. The digit animates itself from its first show event and also supplies
 * the outline to which the window is cut.
 */
#include "Recording/Windows/CountdownWindow.h"

#include "Design/DesignFonts.h"
#include "Design/Springs.h"
#include "Design/Tokens.h"
#include "Recording/RecorderStore.h"
#include "Recording/Windows/FloatingWindow.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

namespace {

// The guarded pointer turns null if the window is destroyed elsewhere, and show() then makes a new
// one.
QPointer<QWidget>& theWindow() {
    static QPointer<QWidget> w;
    return w;
}

}  // namespace

CountdownDigit::CountdownDigit(int n, QWidget* parent) : QWidget(parent), n_(n) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString("Recording starts in %1").arg(n));
    // With animations off showEvent() starts nothing, so the digit has to begin at its final state
    // or it would stay invisible.
    if (!Springs::animationsEnabled()) appear_ = 1;
}

// Taken at full size, since the window is cut once and not again during the entrance. In a 1920 x
// 1080 widget the centre is (959, 539), so the disc starts at (859, 439) and its shadow at (867,
// 447).
QRegion CountdownDigit::outline() const {
    const QPointF c = rect().center();
    const QRect disc(int(c.x() - kDiameter / 2), int(c.y() - kDiameter / 2), int(kDiameter), int(kDiameter));
    return QRegion(disc, QRegion::Ellipse) +
           QRegion(disc.translated(int(kShadowOffset), int(kShadowOffset)), QRegion::Ellipse);
}

// An existing animation means the entrance has been played, so a second show event does not
// restart it. As a child of the digit it ends with it.
void CountdownDigit::showEvent(QShowEvent*) {
    if (!Springs::animationsEnabled() || anim_) return;
    const Motion& m = Springs::pop();
    anim_ = new QVariantAnimation(this);
    anim_->setStartValue(0.0);
    anim_->setEndValue(1.0);
    anim_->setDuration(m.durationMs);
    anim_->setEasingCurve(m.curve);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        appear_ = v.toDouble();
        update();
    });
    anim_->start();
}

void CountdownDigit::paintEvent(QPaintEvent*) {
    const Tokens t = Tokens::live();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPointF c = QRectF(rect()).center();
    p.translate(c);
    // Scaled about the centre because the origin was moved there first. At 0.5 the disc has 85 %
    // of its size and half its opacity. A curve may run past 1, which the scale follows and the
    // opacity must not.
    p.scale(0.7 + 0.3 * appear_, 0.7 + 0.3 * appear_);
    p.setOpacity(std::clamp(appear_, 0.0, 1.0));
    const QRectF disc(-kDiameter / 2, -kDiameter / 2, kDiameter, kDiameter);
    p.setPen(Qt::NoPen);
    p.setBrush(t.shadow);
    p.drawEllipse(disc.translated(kShadowOffset, kShadowOffset));
    p.setBrush(t.accent);
    p.drawEllipse(disc);
    p.setPen(QPen(t.ink, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc.adjusted(1.5, 1.5, -1.5, -1.5));
    QFont font = DesignFonts::manrope(108, QFont::ExtraBold);
    p.setFont(font);
    p.setPen(t.onAccent);
    p.drawText(disc, Qt::AlignCenter, QString::number(n_));
}

namespace CountdownWindow {

QWidget* window() { return theWindow(); }

void show(int n, const DisplayInfo& display) {
    QPointer<QWidget>& w = theWindow();
    if (!w) {
        w = new QWidget();
        w->setObjectName("CountdownWindow");
        w->setWindowTitle("Countdown");
        FloatingWindow::setUp(w, FloatingWindow::Input::passThrough);
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    if (QScreen* screen = FloatingWindow::screenFor(display)) w->setGeometry(screen->geometry());
    // A fresh digit for each number, so each one plays its entrance.
    QLayout* layout = w->layout();
    // takeAt() hands over the layout item but not its widget, so both are deleted; otherwise the
    // old digit would stay in the window under the new one.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* digit = new CountdownDigit(n, w);
    layout->addWidget(digit);
    // The layout of a hidden window places nothing yet: the digit covers the
    // window now, so its disc (and the outline cut from it) sits in the middle.
    digit->setGeometry(w->rect());
    FloatingWindow::applyOutline(w, digit->outline().translated(digit->pos()));
    w->show();
    w->raise();
}

// Does nothing before the first countdown. The window is hidden before its digit is deleted.
void hide() {
    QWidget* w = theWindow();
    if (!w) return;
    w->hide();
    QLayout* layout = w->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Acts from the next phase change on, not on the phase the store is in now. The store is both
// sender and context, so the connection lasts as long as it does. A countdown without a display is
// hidden too.
void follow(RecorderStore& store) {
    QObject::connect(&store, &RecorderStore::phaseChanged, &store, [&store] {
        const RecorderStore::Phase& phase = store.phase();
        const auto display = store.currentDisplay();
        if (phase.is(RecorderStore::Phase::Kind::countingDown) && display) show(phase.count, *display);
        else hide();
    });
}

}  // namespace CountdownWindow
}  // namespace vantrel
