/*
 * Shows one recording as a tile that opens in the editor by click or key. Thumbnail, date, chips
 * and badges are all painted in paintEvent() without child widgets, so event() has to work out
 * from badgeRect() what the pointer is over. A paint also triggers the request for a missing
 * thumbnail, whose callback repaints the card. Hovering moves lift_ between 0 and 1, and painting
 * uses its value to shift the body off its shadow. The library is held by reference and must
 * outlive the card.
 */
#include "Home/RecordingCard.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/Tokens.h"
#include "Design/VChip.h"
#include "Home/AppActions.h"
#include "Design/RecordingDate.h"
#include "Library/Library.h"
#include "Library/SessionThumbnails.h"
#include "Platform/Desktop/Desktop.h"
#include "Platform/Icons/SymbolIcons.h"
#include "Timeline/FormatClock.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

#include <cmath>

namespace vantrel {

namespace {

// These measures are shared by the painting, the badge places and heightFor(). The gaps of 8 below
// the date and 6 between chips are written out in each of those places, so a change to one has to
// be made in all of them.
constexpr double kRadius = 6;
constexpr double kPad = 12;
constexpr double kAspect = 1.6;
constexpr double kChipHeight = 22;

QFont dateFont() { return DesignFonts::manrope(13, QFont::Bold); }

// Rounded to whole points. Example: a width of 320 gives 200, and 354 gives 221.25, which becomes
// 221.
double thumbHeight(double width) { return std::round(width / kAspect); }

// The image scaled to cover `box`, centred; what overflows is clipped by the caller.
QRectF coverRect(const QSizeF& image, const QRectF& box) {
    // The larger ratio fills the box in both directions. Example: 1920 by 1080 in a box of 320 by
    // 200 has ratios 0.167 and 0.185; the second gives about 356 by 200, so some 18 points hang
    // over at each side. The image must not be empty, or this divides by zero; paintEvent() checks
    // that first.
    const double s = std::max(box.width() / image.width(), box.height() / image.height());
    const QSizeF size = image * s;
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

}  // namespace

RecordingCard::RecordingCard(Session session, Library& library, QWidget* parent)
    : QWidget(parent), session_(std::move(session)), library_(library), lift_(this, 0) {
    KeyboardFocus::attach(this, [this] { return continuousRoundedRect(bodyRect(), kRadius); });
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    repaintOnThemeChange(this);
    // Takes only a picture that is already cached; if there is none, the request waits for the
    // first paint.
    thumb_ = SessionThumbnails::cached(session_);
}

void RecordingCard::setSession(Session session) {
    // Must be compared before the move below overwrites the old session. With the same id the
    // picture and asked_ are kept, so new details don't blank the thumbnail; another id starts
    // over with its cached picture and may ask once more.
    const bool sameFolder = session.id() == session_.id();
    session_ = std::move(session);
    if (!sameFolder) {
        thumb_ = SessionThumbnails::cached(session_);
        asked_ = false;
    }
    Accessible::nameChanged(this);
    update();
}

// Puts into words what is otherwise only painted, badges included. It is put together at each
// call, so it follows the current session and the library's current note.
QString RecordingCard::accessibleText() const {
    QString name = QStringLiteral("Recording of ") + recordingDateText(session_) + QStringLiteral(", ") +
                   durationText() + QStringLiteral(", ") +
                   Accessible::countText(qint64(session_.meta.clickTimestamps.size()), QStringLiteral("click"),
                                         QStringLiteral("clicks"));
    if (hasCameraBadge()) name += QStringLiteral(", with a camera track");
    if (const std::string* note = library_.note(session_.directory))
        name += QStringLiteral(". ") + QString::fromStdString(*note);
    return name;
}

int RecordingCard::heightFor(int width) {
    const double body = width - liftRoom;
    const double info = kPad + std::ceil(QFontMetricsF(dateFont()).height()) + 8 + kChipHeight + kPad;
    return int(liftRoom + thumbHeight(body) + info);
}

QString RecordingCard::durationText() const { return QString::fromStdString(formatClock(session_.meta.duration)); }

QString RecordingCard::clicksText() const {
    return QString::number(session_.meta.clickTimestamps.size()) + QStringLiteral(" clicks");
}

// The body at rest. The strip left free at the top and left is where it moves when it lifts, since
// a widget can't paint outside its own rectangle.
QRectF RecordingCard::bodyRect() const { return QRectF(rect()).adjusted(liftRoom, liftRoom, 0, 0); }

// The place of the first badge, found by measuring the two chips before it, whose widths depend on
// their texts. It is worked out whether or not there is a camera badge, and noteBadgeRect() builds
// on that.
QRectF RecordingCard::badgeRect(const QRectF& body) const {
    const bool studio = false;
    const double y = body.top() + thumbHeight(body.width()) + kPad + std::ceil(QFontMetricsF(dateFont()).height()) + 8;
    double x = body.left() + kPad;
    x += Chip::size(ChipStyle{durationText(), {}, {}, true, kChipHeight}, studio).width() + 6;
    x += Chip::size(ChipStyle{clicksText(), {}, {}, true, kChipHeight}, studio).width() + 6;
    return QRectF(x, y, 30, kChipHeight);
}

// Behind a camera badge the note moves 30 + 6 = 36 points to the right; without one it takes the
// first place itself.
QRectF RecordingCard::noteBadgeRect(const QRectF& body) const {
    const QRectF camera = badgeRect(body);
    return hasCameraBadge() ? camera.translated(camera.width() + 6, 0) : camera;
}

bool RecordingCard::hasNoteBadge() const { return library_.note(session_.directory) != nullptr; }

// Asks at most once for each session id. asked_ stays set even when no image comes, so a recording
// without a picture is not asked for again at every paint; only setSession() with another id
// clears it.
void RecordingCard::loadThumbnail() {
    if (thumb_ || asked_) return;
    asked_ = true;
    ++requests_;
    // A copy of the id, because session_ may have been replaced by the time the answer comes.
    const std::string folder = session_.id();
    SessionThumbnails::image(session_, this, [this, folder](std::optional<QImage> image) {
        if (folder != session_.id()) return;  // the card shows another recording by now
        if (image) {
            thumb_ = std::move(image);
            update();
        }
    });
}

void RecordingCard::paintEvent(QPaintEvent*) {
    // Painting means the card is in view: that is when its picture is wanted.
    loadThumbnail();

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF rest = bodyRect();
    const double lift = lift_.value();
    if (lift > 0) {
        p.save();
        // The opacity is held at 1 should the lift go beyond it, while the shift of the body below
        // follows the value as it is.
        p.setOpacity(std::min(1.0, lift));
        p.setPen(Qt::NoPen);
        p.setBrush(t.shadow);
        p.drawPath(continuousRoundedRect(rest, kRadius));
        p.restore();
    }
    // The shadow stays at the resting place and the body moves up and left from it; at a lift of
    // 0.5 it has gone half of liftRoom each way.
    const QRectF body = rest.translated(-liftRoom * lift, -liftRoom * lift);
    const QPainterPath shape = continuousRoundedRect(body, kRadius);

    p.save();
    p.setClipPath(shape);
    p.fillPath(shape, t.card);
    const QRectF thumbArea(body.left(), body.top(), body.width(), thumbHeight(body.width()));
    p.fillRect(thumbArea, t.cream);
    if (thumb_ && !thumb_->isNull()) {
        p.save();
        // Intersecting keeps the rounded clip set above. Replacing it would give the picture
        // square corners at the top, and without this clip its overflow could run into the text
        // area.
        p.setClipRect(thumbArea, Qt::IntersectClip);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(coverRect(thumb_->size(), thumbArea), *thumb_);
        p.restore();
    } else {
        const QRectF icon(thumbArea.center() - QPointF(13, 11), QSizeF(26, 22));
        SymbolIcons::paint(p, icon, QStringLiteral("film"), t.muted);
    }
    // Drawn after the picture, whose lowest point it covers.
    p.fillRect(QRectF(thumbArea.left(), thumbArea.bottom() - 1, thumbArea.width(), 1), t.ink);

    // Date, then the chips.
    const QFont font = dateFont();
    const double dateH = std::ceil(QFontMetricsF(font).height());
    const QRectF dateBox(body.left() + kPad, thumbArea.bottom() + kPad, body.width() - 2 * kPad, dateH);
    p.setFont(font);
    p.setPen(t.ink);
    p.drawText(dateBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(recordingDateText(session_), Qt::ElideRight, dateBox.width()));
    double x = dateBox.left();
    const double y = dateBox.bottom() + 8;
    // x moves on past each chip and its gap, so after the loop it stands where the camera badge
    // begins.
    for (const QString& text : {durationText(), clicksText()}) {
        const ChipStyle style{text, {}, {}, true, kChipHeight};
        const QSizeF size = Chip::size(style, t.studio);
        Chip::paint(p, t, QRectF(QPointF(x, y), size), style);
        x += size.width() + 6;
    }
    auto paintBadge = [&](const QRectF& badge, const QColor& fill, const QString& symbol) {
        const Pill pill;
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(pill.path(badge));
        p.setPen(QPen(t.ink, 1));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the outline follows an inset one to stay within the
        // badge.
        p.drawPath(pill.path(strokeInset(badge, 1)));
        SymbolIcons::paint(p, QRectF(badge.center() - QPointF(6, 5), QSizeF(12, 10)), symbol, t.ink);
    };
    if (hasCameraBadge()) paintBadge(QRectF(x, y, 30, kChipHeight), t.roseSoft, QStringLiteral("video.fill"));
    // Parts of the take are still beside its movie: the tooltip says how many.
    if (hasNoteBadge()) paintBadge(noteBadgeRect(body), t.cream, QStringLiteral("exclamationmark.triangle.fill"));
    // Ends the rounded clip before the border is drawn, so that the clip can't cut into its edge.
    p.restore();
    paintInkBorder(p, t, body, kRadius, t.ink, 1);
}

void RecordingCard::setHovering(bool on) {
    // A repeated call with the same state must not start the animation again.
    if (on == hovering_) return;
    hovering_ = on;
    lift_.animateTo(on ? 1 : 0, Springs::lift());
}

void RecordingCard::enterEvent(QEnterEvent*) { setHovering(true); }
void RecordingCard::leaveEvent(QEvent*) { setHovering(false); }

void RecordingCard::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) pressed_ = true;
    QWidget::mousePressEvent(e);
}

void RecordingCard::mouseReleaseEvent(QMouseEvent* e) {
    // Counts only when the left button went down on this card and comes up over it, so sliding off
    // before letting go cancels the click.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click) open();
}

void RecordingCard::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        open();
        return;
    }
    if (e->key() == Qt::Key_Menu) {
        // The key brings no pointer position, so the menu opens at the middle of the body.
        makeContextMenu()->popup(mapToGlobal(bodyRect().center().toPoint()));
        return;
    }
    QWidget::keyPressEvent(e);
}

void RecordingCard::open() { AppActions::openEditor(session_); }

// Each call makes a new menu, which the caller pops up and which deletes itself when closed.
QMenu* RecordingCard::makeContextMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions hold a copy, because setSession() may give the card another recording while the
    // menu is open; the choice must still apply to the one it was opened for.
    const Session s = session_;
    Library* library = &library_;
    menu->addAction(QStringLiteral("Open in Editor"), [s] { AppActions::openEditor(s); });
    menu->addAction(QStringLiteral("Show in File Manager"),
                    [s] { Desktop::reveal(QString::fromStdString(s.directory.string())); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Move to Trash"), [s, library] { library->moveToTrash(s); });
    return menu;
}

void RecordingCard::contextMenuEvent(QContextMenuEvent* e) { makeContextMenu()->popup(e->globalPos()); }

bool RecordingCard::event(QEvent* e) {
    const std::string* note = library_.note(session_.directory);
    if (e->type() == QEvent::ToolTip && (hasCameraBadge() || note)) {
        auto* help = static_cast<QHelpEvent*>(e);
        // The camera text belongs to its badge alone, while a note shows anywhere else on the
        // card. With no note, leaving the badge hides the tip.
        if (hasCameraBadge() && badgeRect(bodyRect()).contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Recorded with a camera track"), this);
        else if (note) QToolTip::showText(help->globalPos(), QString::fromStdString(*note), this);
        else QToolTip::hideText();
        return true;
    }
    // All other events must go on to QWidget, which hands them to the paint, mouse and key
    // handlers above.
    return QWidget::event(e);
}

}  // namespace vantrel
