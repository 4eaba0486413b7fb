#include "Design/KeyboardFocus.h"

#include "Design/AccessibleControl.h"
#include "Design/Shapes.h"
#include "Design/Tokens.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPathStroker>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace vantrel::KeyboardFocus {

namespace {

constexpr double kReach = ringGap + ringWidth;

struct Entry {
    Shape shape;
    Keys keys;
};

QHash<const QWidget*, Entry>& controls() {
    static QHash<const QWidget*, Entry> map;
    return map;
}

std::vector<QPointer<QWidget>>& windowContents() {
    static std::vector<QPointer<QWidget>> roots;
    return roots;
}

QPainterPath shapeOf(const QWidget* control) {
    const auto it = controls().constFind(control);
    if (it != controls().constEnd() && it->shape) return it->shape();
    return continuousRoundedRect(QRectF(control->rect()), 6);
}

bool isViewport(const QWidget* w) {
    const auto* area = w->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    return area && area->viewport() == w;
}

// The one overlay that draws the ring of the focused control.
class RingView final : public QWidget {
public:
    explicit RingView(QWidget* host) : QWidget(host) {
        setObjectName(QStringLiteral("vantrel_focus_ring"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        Accessible::setDecorative(this);
        repaintOnThemeChange(this);
    }

    QWidget* control() const { return control_; }

    void follow(QWidget* control) {
        if (control != control_) {
            unwatch();
            control_ = control;
        }
        place();
    }

    void place() {
        if (!control_ || !control_->isVisible() || !control_->hasFocus()) {
            unwatch();
            hide();
            return;
        }
        const QRectF area = shapeOf(control_).boundingRect().united(QRectF(control_->rect()));
        const QRectF local = area.adjusted(-kReach - 1, -kReach - 1, kReach + 1, kReach + 1);
        // The lowest parent with room for the whole ring; a scroll area's
        // viewport is as far as it goes, since it clips what lies beyond.
        QWidget* host = control_->parentWidget();
        while (host && !host->isWindow() && !isViewport(host)) {
            const QRectF mapped = local.translated(QPointF(control_->mapTo(host, QPoint(0, 0))));
            if (QRectF(host->rect()).contains(mapped)) break;
            host = host->parentWidget();
        }
        if (!host) {
            hide();
            return;
        }
        if (parentWidget() != host) setParent(host);
        const QRect geometry = local.translated(QPointF(control_->mapTo(host, QPoint(0, 0)))).toAlignedRect();
        offset_ = QPointF(control_->mapTo(host, QPoint(0, 0))) - QPointF(geometry.topLeft());
        setGeometry(geometry);
        watch(host);
        raise();
        show();
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ParentChange:
                // Placing may reparent the ring; do it once the event is done.
                QMetaObject::invokeMethod(
                    this, [this] { place(); }, Qt::QueuedConnection);
                break;
            default: break;
        }
        return QObject::eventFilter(watched, e);
    }

    void paintEvent(QPaintEvent*) override {
        if (!control_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(offset_);
        paintRing(p, tokensFor(control_).accent, shapeOf(control_));
    }

private:
    // Moves of the control or of any parent up to the ring's host move the ring.
    void watch(QWidget* host) {
        unwatch();
        for (QWidget* w = control_; w && w != host; w = w->parentWidget()) {
            w->installEventFilter(this);
            watched_.emplace_back(w);
        }
    }
    void unwatch() {
        for (const auto& w : watched_)
            if (w) w->removeEventFilter(this);
        watched_.clear();
    }

    QPointer<QWidget> control_;
    std::vector<QPointer<QWidget>> watched_;
    QPointF offset_;
};

QPointer<RingView>& ring() {
    static QPointer<RingView> view;
    return view;
}

void showRingFor(QWidget* control) {
    if (!control) {
        if (ring()) ring()->follow(nullptr);
        return;
    }
    if (!ring()) ring() = new RingView(control->parentWidget() ? control->parentWidget() : control);
    ring()->follow(control);
}

void scrollIntoView(QWidget* w) {
    for (QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(a);
        if (area && area->widget() && area->widget()->isAncestorOf(w)) area->ensureWidgetVisible(w, 16, 16);
        if (a->isWindow()) break;
    }
}

void applyReadingOrder(QWidget* window) {
    for (const auto& root : windowContents()) {
        if (!root || root->window() != window) continue;
        const std::vector<QWidget*> order = readingOrder(root);
        for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

bool isNavigationKey(const QKeyEvent& k) {
    if (k.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    return k.key() == Qt::Key_Tab || k.key() == Qt::Key_Backtab;
}

// The window property that says the keyboard moved the focus in it: from then
// on a control that gets the focus back with its window shows its ring.
constexpr const char* kKeyboardUsed = "vantrelKeyboardFocusUsed";

// Whether a control that just got the focus for `reason` shows its ring: when
// the keyboard (or the program) put it there, not when a window handed the
// focus to its first control on opening.
bool ringVisibleFor(QWidget* control, Qt::FocusReason reason) {
    QWidget* window = control->window();
    switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason: window->setProperty(kKeyboardUsed, true); return true;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason: return window->property(kKeyboardUsed).toBool();
        default: window->setProperty(kKeyboardUsed, false); return false;
    }
}

// Keys of the focused control, the ring on focus changes, reading order before
// Tab moves the focus, scrolling the focused widget into view.
class Follower final : public QObject {
public:
    Follower() : QObject(qApp) {
        connect(qApp, &QApplication::focusChanged, this, [](QWidget*, QWidget* now) {
            if (now) scrollIntoView(now);
        });
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::FocusIn &&
            type != QEvent::FocusOut)
            return false;
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
            if (!controls().contains(w)) return false;
            if (type == QEvent::FocusIn && ringVisibleFor(w, static_cast<QFocusEvent*>(e)->reason())) showRingFor(w);
            else if (ring() && ring()->control() == w) showRingFor(nullptr);
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(e);
        if (type == QEvent::KeyPress && isNavigationKey(*key)) {
            // Once per key, where it first arrives (it then climbs the parents).
            QWidget* focus = QApplication::focusWidget();
            if (w == focus || (!focus && w->isWindow())) applyReadingOrder(w->window());
            return false;
        }
        if (!controls().contains(w) || !claimsKey(w, *key)) return false;
        if (type == QEvent::ShortcutOverride) {
            // The control takes the key: no window shortcut fires for it.
            key->accept();
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && enter) {
            if (button->isEnabled()) button->click();
            return true;
        }
        return false;
    }
};

void install() {
    static QPointer<Follower> follower;
    if (!follower && qApp) follower = new Follower;
}

}  // namespace

void attach(QWidget* control, Shape shape, Keys keys) {
    install();
    control->setFocusPolicy(Qt::TabFocus);
    controls().insert(control, Entry{std::move(shape), keys});
    QObject::connect(control, &QObject::destroyed, [control] { controls().remove(control); });
}

bool claimsKey(const QWidget* focus, const QKeyEvent& key) {
    const auto it = focus ? controls().constFind(focus) : controls().constEnd();
    if (it == controls().constEnd()) return false;
    if (key.modifiers() & ~Qt::KeypadModifier) return false;
    switch (it->keys) {
        case Keys::press:
            return key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
        case Keys::arrows:
            return key.key() == Qt::Key_Left || key.key() == Qt::Key_Right || key.key() == Qt::Key_Up ||
                   key.key() == Qt::Key_Down || key.key() == Qt::Key_Home || key.key() == Qt::Key_End;
    }
    return false;
}

QPainterPath ringPath(const QPainterPath& shape) {
    // Grow the outline by stroking it: the ring is what lies between the shape
    // grown by the gap and the shape grown by the gap and the ring's width.
    const auto grown = [&](double by) {
        QPainterPathStroker stroker;
        stroker.setWidth(2 * by);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::RoundCap);
        return stroker.createStroke(shape).united(shape);
    };
    return grown(kReach).subtracted(grown(ringGap));
}

void paintRing(QPainter& p, const QColor& accent, const QPainterPath& shape) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawPath(ringPath(shape));
    p.restore();
}

QWidget* ringView() { return ring() && ring()->isVisible() ? ring().data() : nullptr; }

QWidget* ringedControl() { return ringView() ? ring()->control() : nullptr; }

void setUpWindow(QWidget* content) {
    install();
    content->setFocusPolicy(Qt::ClickFocus);
    content->setFocus(Qt::OtherFocusReason);
    windowContents().emplace_back(content);
}

namespace {

void collect(QWidget* w, std::vector<QWidget*>& out);

void collectLayout(QLayout* layout, QWidget* owner, std::vector<QWidget*>& out, std::vector<QWidget*>& seen) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* c = item->widget()) {
            if (c->parentWidget() != owner || c->isWindow()) continue;
            seen.push_back(c);
            collect(c, out);
        } else if (QLayout* sub = item->layout()) {
            collectLayout(sub, owner, out, seen);
        }
    }
}

void collect(QWidget* w, std::vector<QWidget*>& out) {
    if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) out.push_back(w);
    std::vector<QWidget*> seen;
    if (QLayout* layout = w->layout()) collectLayout(layout, w, out, seen);
    std::vector<QWidget*> rest;
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (c && !c->isWindow() && std::find(seen.begin(), seen.end(), c) == seen.end()) rest.push_back(c);
    }
    std::stable_sort(rest.begin(), rest.end(), [](const QWidget* a, const QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    for (QWidget* c : rest) collect(c, out);
}

}  // namespace

std::vector<QWidget*> readingOrder(QWidget* root) {
    std::vector<QWidget*> out;
    collect(root, out);
    // The root itself rests the focus; it is no stop.
    out.erase(std::remove(out.begin(), out.end(), root), out.end());
    return out;
}

}  // namespace vantrel::KeyboardFocus
