/*
 * Shows one caption and writes its edits to the store by id, finding the segment afresh for each
 * write instead of keeping a pointer to it. Text goes through editLive() inside a gesture that
 * opens and closes with the field's focus. Times go through edit() after committedStart() or
 * committedEnd() has limited them. In the other direction, display() brings the stored values back
 * into the label and the fields.
 */
#include "Editor/Inspector/CaptionRow.h"

#include "Design/CardIconButton.h"
#include "Design/DesignFonts.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/ThemedLabel.h"
#include "Design/Tokens.h"
#include "Design/VTextField.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/PanelText.h"
#include "Editor/Inspector/TimeField.h"
#include "Editor/Inspector/ToolCard.h"
#include "Timeline/FormatClock.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {
QString timesText(const CaptionSegment& c) {
    return PanelText::q(formatClock(c.startTime)) + PanelText::dash() + PanelText::q(formatClock(c.endTime));
}

// The result points into the settings' own list, so use it within the edit that found it. Null
// means the caption is no longer there, and the callers then change nothing.
CaptionSegment* findSegment(EditorSettings& s, const std::string& id) {
    auto it = std::find_if(s.captions.begin(), s.captions.end(), [&](const CaptionSegment& c) { return c.id == id; });
    return it == s.captions.end() ? nullptr : &*it;
}
}  // namespace

double CaptionRow::committedStart(double x, const CaptionSegment& c) {
    if (std::isnan(x)) return 0;
    return std::max(0.0, std::min(c.endTime - 0.5, x));
}

// NaN counts as the duration. The half second after the start is applied last and wins over the
// duration: with a start of 9.8 and a duration of 10, typing 12 is cut to 10 and then raised to
// 10.3.
double CaptionRow::committedEnd(double x, const CaptionSegment& c, double duration) {
    const double limited = std::isnan(x) ? duration : std::min(x, duration);
    return std::max(limited, c.startTime + 0.5);
}

// store_ is a QPointer and turns null when the store is destroyed, so the callbacks test it before
// use.
CaptionRow::CaptionRow(EditorStore& store, const CaptionSegment& caption, QWidget* parent)
    : QWidget(parent), store_(&store), id_(caption.id) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);

    auto* top = plainRow(6);
    times_ = new ThemedLabel(timesText(caption), DesignFonts::geistMono(12, QFont::Normal),
                             [](const Tokens& t) { return t.muted; });
    top->addWidget(times_);
    top->addStretch(1);
    remove_ = new CardIconButton({QStringLiteral("trash"), false, true, QStringLiteral("Remove caption")}, [this] {
        if (!store_) return;
        // The text being typed is its own step, before the removal.
        closeGesture();
        store_->removeCaption(id_);
    });
    top->addWidget(remove_);
    column->addLayout(top);

    text_ = new VTextField(QStringLiteral("Caption text"), PanelText::q(caption.text), false, 30);
    text_->setOnTextChange([this](const QString& typed) {
        if (!store_) return;
        const std::string text = typed.toStdString();
        store_->editLive([&](EditorSettings& s) {
            if (auto* c = findSegment(s, id_)) c->text = text;
        });
    });
    text_->setOnFocusChange([this](bool focused) {
        if (!store_) return;
        if (focused) {
            store_->beginGesture();
            gestureOpen_ = true;
        } else {
            closeGesture();
        }
    });
    column->addWidget(text_);

    auto* times = plainRow(4);
    start_ = new TimeField(caption.startTime, [this](double x) { commitTime(true, x); });
    start_->setAccessibleName(QStringLiteral("Caption start"));
    end_ = new TimeField(caption.endTime, [this](double x) { commitTime(false, x); });
    end_->setAccessibleName(QStringLiteral("Caption end"));
    times->addWidget(start_);
    times->addWidget(end_);
    times->addStretch(1);
    column->addLayout(times);
}

// The child fields are deleted by the QWidget destructor, after this class's own members are gone,
// so their callbacks must be detached here.
CaptionRow::~CaptionRow() {
    // The field may still report its focus leaving while the row goes away.
    text_->setOnFocusChange({});
    text_->setOnTextChange({});
    closeGesture();
}

// Focus loss, removal and destruction all end up here, and the flag lets only the first of them
// end the gesture. It is cleared before the call, so coming back here during endGesture() does
// nothing.
void CaptionRow::closeGesture() {
    if (!gestureOpen_) return;
    gestureOpen_ = false;
    if (store_) store_->endGesture();
}

void CaptionRow::display(const CaptionSegment& caption) {
    times_->setText(timesText(caption));
    // Typing writes the same text back, which leaves the field alone; an
    // undo shows its text even in a field in use.
    text_->setText(PanelText::q(caption.text));
    start_->setValue(caption.startTime);
    end_->setValue(caption.endTime);
}

// The limits are worked out inside the edit, against the segment's other time as stored at that
// moment.
void CaptionRow::commitTime(bool start, double x) {
    if (!store_) return;
    const double duration = store_->duration();
    store_->edit([&](EditorSettings& s) {
        CaptionSegment* c = findSegment(s, id_);
        if (!c) return;
        if (start) c->startTime = committedStart(x, *c);
        else c->endTime = committedEnd(x, *c, duration);
    });
}

void CaptionRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF r = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(t.card);
    p.drawPath(continuousRoundedRect(r, 6));
    paintInkBorder(p, t, r, 6, withOpacity(t.line, 0.8), 1);
}

}  // namespace vantrel
