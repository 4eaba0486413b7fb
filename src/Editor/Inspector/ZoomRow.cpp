/*
 * One card per zoom marker, with a text button to jump to it, two icon buttons and an amount
 * slider. The constructor builds the controls and ends in showMarker(), which also serves every
 * later update. The callbacks read marker_ and index_ when they fire, not when they are made, so
 * they act on whatever showMarker() stored last. Changes go to the store, and the row shows them
 * once it is brought up to date again.
 */
#include "Editor/Inspector/ZoomRow.h"

#include "Design/CardIconButton.h"
#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/LayoutRoom.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/ThemedLabel.h"
#include "Design/VSlider.h"
#include "Editor/Store/EditorStore.h"
#include "Platform/Base/NumberFormat.h"
#include "Timeline/FormatClock.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {
constexpr double kRadius = 6;
// Room for the hard shadow of a highlighted row, right and below.
const QMargins kRoom(0, 0, 2, 2);

// The jump button: the row's mono text, filling the free width.
class JumpButton : public QAbstractButton {
public:
    // The action is held in the button and run from clicked(), so mouse and keyboard presses take
    // the same path.
    explicit JumpButton(std::function<void()> action) : action_(std::move(action)) {
        KeyboardFocus::attach(this, [this] { return continuousRoundedRect(QRectF(rect()), 4); });
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setToolTip(QStringLiteral("Jump to this zoom"));
        repaintOnThemeChange(this);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (action_) action_();
        });
    }
    // Rounded up, so that text given exactly its hinted width is not cut short by a fraction of a
    // pixel.
    QSize sizeHint() const override {
        const QFontMetricsF fm(font());
        return QSize(int(std::ceil(fm.horizontalAdvance(text()))), 22);
    }
    // Far narrower than the text: in a tight row the text is elided and the icon buttons beside it
    // keep their size.
    QSize minimumSizeHint() const override { return QSize(20, 22); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(tokensFor(this).muted);
        p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, width()));
    }

private:
    std::function<void()> action_;
};
}  // namespace

// An amount is a scale factor, so 1.3 gives 30 and 2.5 gives 150. Rounding also removes
// floating-point residue from the subtraction.
long long ZoomRow::percent(double amount) { return roundedWhole((amount - 1) * 100); }

// The index counts from zero and the label from one, so index 1 is shown as "#2".
QString ZoomRow::jumpText(int index, const ZoomMarker& marker) {
    return QStringLiteral("#") + QString::number(index + 1) + QStringLiteral(" \u00b7 ") +
           QString::fromStdString(formatClock(marker.time)) + QStringLiteral(" \u00b7 ") +
           QString::fromStdString(formatFixed(marker.duration, 1)) + QLatin1Char('s');
}

ZoomRow::ZoomRow(EditorStore& store, const ZoomMarker& marker, int index, QWidget* parent)
    : QWidget(parent), store_(store), marker_(marker) {
    repaintOnThemeChange(this);
    auto* column = new QVBoxLayout(this);
    // The shape leaves the shadow's room inside the row, right and below.
    column->setContentsMargins(10, 10, 10 + kRoom.right(), 10 + kRoom.bottom());
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(4);
    jump_ = new JumpButton([this] {
        store_.setSelectedMarkerID(marker_.id);
        // Lands slightly after the marker's time: a marker at 14 s seeks to 14.2 s.
        store_.seek(marker_.time + 0.2);
    });
    jump_->setFont(DesignFonts::geistMono(12, QFont::Medium));
    // Delete on the focused row removes its zoom, as on the selected one.
    KeyboardFocus::setRemoval(jump_, [this] { store_.removeMarker(marker_.id); });
    top->addWidget(jump_, 1);
    // Aiming goes by position in the list, unlike selecting and removing, which go by id. That is
    // why index_ must be updated whenever the marker moves.
    aim_ = new CardIconButton({QStringLiteral("cursorarrow.click"), false, false, QStringLiteral("Re-aim zoom focus")},
                              [this] { store_.toggleAim(index_); });
    remove_ = new CardIconButton({QStringLiteral("trash"), false, true, QStringLiteral("Remove zoom")},
                                 [this] { store_.removeMarker(marker_.id); });
    top->addWidget(aim_);
    top->addWidget(remove_);
    column->addLayout(top);

    auto* amount = new QHBoxLayout;
    amount->setContentsMargins(0, 0, 0, 0);
    amount->setSpacing(8);
    auto* label = new ThemedLabel(QStringLiteral("Amount"), DesignFonts::manrope(10, QFont::Normal),
                                  [](const Tokens& t) { return t.muted; });
    label->setFixedWidth(46);
    // The slider below has an accessible name of its own, so this label is marked decorative.
    Accessible::setDecorative(label);
    amount->addWidget(label);
    // The slider works in percent from 10 to 150 and hands percent, not the scale factor, to
    // setMarkerAmount(). An amount of 1.05 is 5 percent, so the slider stands at 10.
    slider_ = new VSlider(std::clamp(double(percent(marker.amount)), 10.0, 150.0), 10, 150, 5);
    slider_->setAccessibleName(QStringLiteral("Zoom amount"));
    slider_->setOnChange([this](double v) { store_.setMarkerAmount(marker_.id, v); });
    // Encloses the changes of one slider edit in a begin and an end, so the store can take them as
    // a single gesture.
    slider_->setOnEditingChanged([this](bool editing) {
        if (editing) store_.beginGesture();
        else store_.endGesture();
    });
    amount->addWidget(slider_, 1);
    value_ = new ThemedLabel(QString(), DesignFonts::geistMono(10, QFont::Medium),
                             [](const Tokens& t) { return withOpacity(t.ink, 0.7); });
    // A fixed width keeps the slider from changing length as the number goes from two digits to
    // three.
    value_->setFixedWidth(36);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->addWidget(value_);
    column->addLayout(amount);
    showMarker(marker, index);
}

// Each part is compared with what is already shown and set only on a difference, as the panel
// calls this for every made row on each refresh.
void ZoomRow::showMarker(const ZoomMarker& marker, int index) {
    marker_ = marker;
    index_ = index;
    const auto& aimingIndex = store_.aimingIndex();
    const bool aiming = aimingIndex && *aimingIndex == index;
    // Either condition is enough, so a row being re-aimed is highlighted even when another marker
    // is selected.
    const bool highlighted = store_.selectedMarkerID() == marker.id || aiming;
    if (aiming != aiming_ || highlighted != highlighted_) {
        aiming_ = aiming, highlighted_ = highlighted;
        update();
    }
    const QString jump = jumpText(index, marker);
    if (jump != jump_->text()) {
        jump_->setText(jump);
        jump_->setAccessibleName(jump);
    }
    CardIconButton::Options o = aim_->options();
    o.active = aiming;
    o.help = aiming ? QStringLiteral("Cancel re-aim") : QStringLiteral("Re-aim zoom focus");
    if (o.active != aim_->options().active || o.help != aim_->options().help) aim_->setOptions(o);
    const long long p = percent(marker.amount);
    // Shows the true percentage, not clamped to the slider's range: an amount of 1.05 reads "5%"
    // with the slider at 10.
    const QString text = QString::number(p) + QLatin1Char('%');
    value_->setText(text);
    slider_->setValueText(text);
    // During a drag the slider leads and the store follows; setting it here would move the handle
    // under the pointer. The text above still updates.
    if (!slider_->dragging()) {
        const double v = std::clamp(double(p), 10.0, 150.0);
        if (v != slider_->value()) slider_->setValue(v);
    }
}

void ZoomRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF r = shapeRect(this, kRoom);
    // Painted from back to front: the shadow reaches into the room kept at the right and bottom,
    // the fill covers the part under the card, and the border goes on last.
    paintPopShadow(p, t, r, 2, kRadius, highlighted_);
    p.fillPath(continuousRoundedRect(r, kRadius), highlighted_ ? t.accentSoft : t.card);
    paintInkBorder(p, t, r, kRadius);
}

}  // namespace vantrel
