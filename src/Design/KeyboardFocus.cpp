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
    std::function<void()> remove;  // Delete and Backspace take the item away
};

bool isRemovalKey(const QKeyEvent& key) { return key.key() == Qt::Key_Delete || key.key() == Qt::Key_Backspace; }

QHash<const QWidget*, Entry>& controls() {
    static QHash<const QWidget*, Entry> map;
    return map;
}

std::vector<QPointer<QWidget>>& windowContents() {
    static std::vector<QPointer<QWidget>> roots;
    return roots;
}

// The parts that hold the keyboard while they are up, in the order they took
// it, each with the widget that had the focus before.
struct Scope {
    QPointer<QWidget> scope;
    QPointer<QWidget> opener;
};

std::vector<Scope>& scopes() {
    static std::vector<Scope> list;
    return list;
}

bool holds(const QWidget* outer, const QWidget* w) { return outer && w && (outer == w || outer->isAncestorOf(w)); }

// The window content (set up with setUpWindow) that holds `w`.
QWidget* contentOf(const QWidget* w) {
    for (const auto& root : windowContents())
        if (holds(root, w)) return root;
    return nullptr;
}

// Every stop under `root`, in reading order, each option of a group included.
std::vector<QWidget*> everyStop(QWidget* root);

// One option of a group of choices: a pressable control read as a radio button.
bool isChoice(const QWidget* w) {
    const auto it = w ? controls().constFind(w) : controls().constEnd();
    if (it == controls().constEnd() || it->keys != Keys::press) return false;
    const auto* control = dynamic_cast<const AccessibleControl*>(w);
    return control && control->accessibleRole() == QAccessible::RadioButton;
}

// A row of a list: one Tab stop with its fellow rows, like an option of a
// group, but the arrows only move the focus.
bool isRow(const QWidget* w) {
    const auto it = w ? controls().constFind(w) : controls().constEnd();
    return it != controls().constEnd() && it->keys == Keys::row;
}

// A member of a group that is one Tab stop: an option or a row.
bool isMember(const QWidget* w) { return isChoice(w) || isRow(w); }

bool isChosen(const QWidget* w) {
    const auto* control = dynamic_cast<const AccessibleControl*>(w);
    return control && control->accessibleChecked().value_or(false);
}

// The layout that places `w` directly (a sub-layout of its parent's), if any.
QLayout* layoutHolding(QLayout* layout, const QWidget* w) {
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) return layout;
        if (QLayout* found = layoutHolding(item->layout(), w)) return found;
    }
    return nullptr;
}

// The options of the group `choice` belongs to, in reading order: the choices
// of its kind that its layout places (or, placed by hand, its parent holds) and
// that can take the keyboard now; for a row, the rows of its list the same way.
// A group is one Tab stop; the arrows move within it.
std::vector<QWidget*> groupOf(QWidget* choice) {
    QWidget* parent = choice ? choice->parentWidget() : nullptr;
    if (!parent) return {choice};
    const bool rows = isRow(choice);
    const auto alike = [&](QWidget* w) {
        return w->parentWidget() == parent && w->metaObject() == choice->metaObject() &&
               (rows ? isRow(w) : isChoice(w)) && w->isEnabled() && w->isVisibleTo(w->window());
    };
    std::vector<QWidget*> group;
    if (QLayout* layout = layoutHolding(parent->layout(), choice)) {
        // The layout's own order is the reading order of what it places; a
        // long list of rows costs one pass, not one search per row.
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* w = layout->itemAt(i)->widget(); w && alike(w)) group.push_back(w);
    } else {
        for (QWidget* w : everyStop(parent))
            if (alike(w) && !layoutHolding(parent->layout(), w)) group.push_back(w);
    }
    if (std::find(group.begin(), group.end(), choice) == group.end()) group.insert(group.begin(), choice);
    return group;
}

// The one member of a group that Tab reaches: the focused one, else the chosen
// one, else the first.
QWidget* stopOf(const std::vector<QWidget*>& group) {
    const QWidget* focus = QApplication::focusWidget();
    for (QWidget* w : group)
        if (w == focus) return w;
    for (QWidget* w : group)
        if (isChosen(w)) return w;
    return group.empty() ? nullptr : group.front();
}

// The scope of `window` that keeps the keyboard now: the last one held that is still up.
QWidget* activeScope(const QWidget* window) {
    for (auto it = scopes().rbegin(); it != scopes().rend(); ++it)
        if (it->scope && it->scope->window() == window && it->scope->isVisible()) return it->scope;
    return nullptr;
}

// Where the focus may move around `w`: the scope that keeps the keyboard, else the window's content.
QWidget* realmOf(const QWidget* w) {
    if (!w) return nullptr;
    if (QWidget* scope = activeScope(w->window()); scope && holds(scope, w)) return scope;
    return contentOf(w);
}

// Whether the keyboard can move to `w` now, inside `realm`, leaving out what lies in `gone`.
bool canTake(const QWidget* w, const QWidget* realm, const QWidget* gone = nullptr) {
    return w && ((w->focusPolicy() & Qt::TabFocus) || isMember(w)) && w->isEnabled() && !w->focusProxy() &&
           w->isVisibleTo(w->window()) && holds(realm, w) && !holds(gone, w);
}

// Whether the focus may land on `w` when the program moves it on its own (what
// had it went away): a push button or a row of a list, which only act when
// pressed. Never a text field, a slider, an option of a group (a swatch, a
// tile), a toggle or another control whose keys change a value, where the next
// key (an arrow, Space) would make an edit nobody asked for.
bool isLanding(const QWidget* w) {
    if (isRow(w)) return true;
    const auto it = w ? controls().constFind(w) : controls().constEnd();
    if (it == controls().constEnd() || it->keys != Keys::press) return false;
    const auto* control = dynamic_cast<const AccessibleControl*>(w);
    if (!control || control->accessibleChecked()) return false;
    if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && button->isCheckable()) return false;
    const QAccessible::Role role = control->accessibleRole();
    return role == QAccessible::Button || role == QAccessible::PushButton;
}

// The window property that says the keyboard moved the focus in it: from then
// on a control that gets the focus back with its window shows its ring.
constexpr const char* kKeyboardUsed = "vantrelKeyboardFocusUsed";

bool keyboardUsed(const QWidget* w) { return w && w->window()->property(kKeyboardUsed).toBool(); }

// While set, the focus moves without changing how the window is used: the ring
// shows only if the keyboard was already in use there.
bool& movingQuietly() {
    static bool quiet = false;
    return quiet;
}

// Gives `w` the focus on the program's own account (a sheet opening or
// closing, a control going away): a pointer's user gets no ring for it.
void focusQuietly(QWidget* w) {
    bool& quiet = movingQuietly();
    const bool was = quiet;
    quiet = true;
    w->setFocus(Qt::OtherFocusReason);
    quiet = was;
}

// Moves the focus off a control that goes away: to the nearest landing in
// `order` around `at` that can take it, else to `realm`. A focus the pointer
// put there goes to `realm`: no ring shows a control there, so the window's own
// keys are what its user expects.
void land(const std::vector<QWidget*>& order, std::ptrdiff_t at, QWidget* realm, const QWidget* gone) {
    const auto n = std::ptrdiff_t(order.size());
    if (at >= 0 && keyboardUsed(realm))
        for (std::ptrdiff_t d = 1; d < n; ++d)
            for (const std::ptrdiff_t j : {at + d, at - d})
                if (j >= 0 && j < n && isLanding(order[size_t(j)]) && canTake(order[size_t(j)], realm, gone)) {
                    focusQuietly(order[size_t(j)]);
                    return;
                }
    focusQuietly(realm);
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
        paintRing(p, ringColors(tokensFor(control_)), shapeOf(control_));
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
        // Qt's own Tab walk passes over the options of a group that are not its stop.
        for (QWidget* w : everyStop(root))
            if (isMember(w))
                w->setFocusPolicy(std::find(order.begin(), order.end(), w) != order.end() ? Qt::TabFocus : Qt::NoFocus);
        for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

// Tab and Shift+Tab inside a scope: round its stops, the first when the focus is not on one.
void cycle(QWidget* scope, bool forward) {
    std::vector<QWidget*> order = readingOrder(scope);
    std::erase_if(order, [scope](QWidget* w) { return !canTake(w, scope); });
    if (order.empty()) {
        scope->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto n = order.size();
    const auto it = std::find(order.begin(), order.end(), QApplication::focusWidget());
    size_t next = forward ? 0 : n - 1;
    if (it != order.end()) {
        const auto i = size_t(it - order.begin());
        next = forward ? (i + 1) % n : (i + n - 1) % n;
    }
    order[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// Moves the focus off `focus`, which `gone` (itself or a parent) is taking
// away: to the nearest stop in reading order that stays, else to the realm.
void moveOffGone(QWidget* focus, const QWidget* gone) {
    QWidget* realm = realmOf(focus);
    if (!realm || holds(gone, realm)) return;  // the whole window content goes: nothing to keep
    const std::vector<QWidget*> order = everyStop(realm);
    const auto at = std::find(order.begin(), order.end(), focus);
    land(order, at == order.end() ? -1 : std::ptrdiff_t(at - order.begin()), realm, gone);
}

// A scope hides: the focus inside it goes back to where it was before.
void returnFrom(QWidget* scope) {
    auto& list = scopes();
    QPointer<QWidget> opener;
    for (auto it = list.begin(); it != list.end();)
        if (!it->scope || it->scope == scope) {
            if (it->scope == scope) opener = it->opener;
            it = list.erase(it);
        } else {
            ++it;
        }
    QWidget* window = scope->window();
    if (opener && opener->window() == window && opener->isEnabled() && opener->isVisibleTo(window) &&
        !holds(scope, opener)) {
        focusQuietly(opener);
        return;
    }
    // The opener went away meanwhile: what holds the scope takes the focus.
    QWidget* realm = realmOf(scope->parentWidget());
    if (realm && !holds(scope, realm) && holds(scope, QApplication::focusWidget())) focusQuietly(realm);
}

bool isArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down ||
           key == Qt::Key_Home || key == Qt::Key_End;
}

// Each window content's way of running the moves of its groups, and whether it
// takes Space where the focus has no use for it.
struct WindowKeys {
    QPointer<QWidget> content;
    GroupMoves moves;
    bool space = false;
};

std::vector<WindowKeys>& windowKeys() {
    static std::vector<WindowKeys> list;
    return list;
}

WindowKeys& windowKeysFor(QWidget* content) {
    auto& list = windowKeys();
    std::erase_if(list, [](const WindowKeys& k) { return !k.content; });
    for (WindowKeys& k : list)
        if (k.content == content) return k;
    return list.emplace_back(WindowKeys{content, {}, false});
}

const WindowKeys* windowKeysHolding(const QWidget* w) {
    for (const WindowKeys& k : windowKeys())
        if (holds(k.content, w)) return &k;
    return nullptr;
}

// The focus's stays: the number grows whenever the focus moves, except from
// option to option of a group with the arrows.
quint64& stayCount() {
    static quint64 n = 0;
    return n;
}

bool& movingInGroup() {
    static bool moving = false;
    return moving;
}

// Whether a press of Space on `w` is the window's: an option or a row, in a
// content that takes Space, outside any part that holds the focus.
bool leavesSpace(const QWidget* w, const QKeyEvent& key) {
    if (key.key() != Qt::Key_Space || (key.modifiers() & ~Qt::KeypadModifier) || !isMember(w)) return false;
    const WindowKeys* keys = windowKeysHolding(w);
    if (!keys || !keys->space) return false;
    const QWidget* scope = activeScope(w->window());
    return !holds(scope, w);
}

void runMove(QWidget* control, const std::function<void()>& move) {
    const WindowKeys* keys = windowKeysHolding(control);
    if (keys && keys->moves) {
        const GroupMoves run = keys->moves;  // a copy: the move may change the list
        run(stayCount(), move);
    } else {
        move();
    }
}

// An arrow on an option of a group: the focus and the choice move together to
// the previous or next option (Home and End: the first and last), as in a group
// of radio buttons. On a row of a list only the focus moves.
void moveInGroup(QWidget* option, int key) {
    const std::vector<QWidget*> group = groupOf(option);
    const auto n = std::ptrdiff_t(group.size());
    const auto at = std::ptrdiff_t(std::find(group.begin(), group.end(), option) - group.begin());
    std::ptrdiff_t next = at;
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Up: next = std::max<std::ptrdiff_t>(0, at - 1); break;
        case Qt::Key_Right:
        case Qt::Key_Down: next = std::min(n - 1, at + 1); break;
        case Qt::Key_Home: next = 0; break;
        case Qt::Key_End: next = n - 1; break;
        default: break;
    }
    if (next == at || next < 0 || next >= n) return;
    QPointer<QWidget> target = group[size_t(next)];
    target->setFocusPolicy(Qt::TabFocus);
    movingInGroup() = true;
    target->setFocus(Qt::OtherFocusReason);
    movingInGroup() = false;
    if (!isChoice(target)) return;
    if (auto* button = qobject_cast<QAbstractButton*>(target.data()); button && !isChosen(button))
        runMove(button, [button] { button->click(); });
}

bool isNavigationKey(const QKeyEvent& k) {
    if (k.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    return k.key() == Qt::Key_Tab || k.key() == Qt::Key_Backtab;
}

// Whether a control that just got the focus for `reason` shows its ring: when
// the keyboard (or the program) put it there, not when a window handed the
// focus to its first control on opening.
bool ringVisibleFor(QWidget* control, Qt::FocusReason reason) {
    QWidget* window = control->window();
    if (movingQuietly()) return keyboardUsed(window);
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
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (!movingInGroup()) ++stayCount();
            if (now) {
                scrollIntoView(now);
                remember(now);
            } else {
                // A deleted control takes the focus with it; once it is gone,
                // a neighbour (or the content) takes the focus in its place.
                QMetaObject::invokeMethod(
                    this, [this] { rescue(); }, Qt::QueuedConnection);
            }
        });
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::FocusIn &&
            type != QEvent::FocusOut && type != QEvent::Hide)
            return false;
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (type == QEvent::Hide) {
            // Before Qt moves the focus off a hidden widget (to whatever its
            // focus chain holds next), a sheet gives it back to its opener and
            // anything else to the nearest stop that stays.
            QWidget* focus = QApplication::focusWidget();
            if (e->spontaneous() || w->isWindow() || !w->isHidden() || !holds(w, focus)) return false;
            const bool scope =
                std::any_of(scopes().begin(), scopes().end(), [w](const Scope& s) { return s.scope == w; });
            if (scope) returnFrom(w);
            else moveOffGone(focus, w);
            return false;
        }
        if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
            // A click that focuses anything (a text field, say): the pointer
            // is in use, and what the program moves the focus to shows no ring.
            if (type == QEvent::FocusIn && static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason)
                w->window()->setProperty(kKeyboardUsed, false);
            if (!controls().contains(w)) return false;
            if (type == QEvent::FocusIn && ringVisibleFor(w, static_cast<QFocusEvent*>(e)->reason())) showRingFor(w);
            else if (ring() && ring()->control() == w) showRingFor(nullptr);
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(e);
        if (type == QEvent::KeyPress && isNavigationKey(*key)) {
            // Once per key, where it first arrives (it then climbs the parents).
            QWidget* focus = QApplication::focusWidget();
            if (w != focus && !(!focus && w->isWindow())) return false;
            if (QWidget* scope = activeScope(w->window())) {
                const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
                cycle(scope, !back);
                return true;
            }
            applyReadingOrder(w->window());
            return false;
        }
        if (type == QEvent::KeyPress && controls().contains(w) && leavesSpace(w, *key)) {
            // Ignored, the press climbs to the window, as from a control with no use for it.
            key->ignore();
            return true;
        }
        if (!controls().contains(w) || !claimsKey(w, *key)) return false;
        if (type == QEvent::ShortcutOverride) {
            // The control takes the key: no window shortcut fires for it.
            key->accept();
            return true;
        }
        if (isRemovalKey(*key)) {
            // A copy: removing the item may delete the control and its entry.
            const auto remove = controls().value(w).remove;
            key->accept();
            if (!key->isAutoRepeat() && remove) remove();
            return true;
        }
        if (isMember(w) && key->key() != Qt::Key_Space && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
            moveInGroup(w, key->key());
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && enter) {
            if (button->isEnabled()) button->click();
            return true;
        }
        return false;
    }

private:
    // Where the focus is, among its neighbours, for when it is deleted.
    void remember(QWidget* now) {
        last_ = {};
        lastIndex_ = -1;
        window_ = now->window();
        realm_ = realmOf(now);
        if (!realm_ || realm_ == now) return;
        for (QWidget* w : everyStop(realm_)) {
            if (w == now) lastIndex_ = std::ptrdiff_t(last_.size());
            last_.emplace_back(w);
        }
    }

    void rescue() {
        if (QApplication::focusWidget() || !window_ || QApplication::activeWindow() != window_) return;
        if (!realm_ || !realm_->isVisible()) return;
        std::vector<QWidget*> order;
        for (const auto& w : last_) order.push_back(w);  // the deleted ones are null: canTake skips them
        land(order, lastIndex_, realm_, nullptr);
    }

    std::vector<QPointer<QWidget>> last_;
    std::ptrdiff_t lastIndex_ = -1;
    QPointer<QWidget> window_, realm_;
};

void install() {
    static QPointer<Follower> follower;
    if (!follower && qApp) follower = new Follower;
}

}  // namespace

void attach(QWidget* control, Shape shape, Keys keys) {
    install();
    control->setFocusPolicy(keys == Keys::typing ? Qt::StrongFocus : Qt::TabFocus);
    // Attached again (with other keys, say), the control keeps its removal.
    Entry& entry = controls()[control];
    entry.shape = std::move(shape);
    entry.keys = keys;
    QObject::connect(control, &QObject::destroyed, [control] { controls().remove(control); });
}

void setRemoval(QWidget* control, std::function<void()> remove) {
    const auto it = controls().find(control);
    if (it != controls().end()) it->remove = std::move(remove);
}

bool claimsKey(const QWidget* focus, const QKeyEvent& key) {
    const auto it = focus ? controls().constFind(focus) : controls().constEnd();
    if (it == controls().constEnd()) return false;
    if (key.modifiers() & ~Qt::KeypadModifier) return false;
    if (leavesSpace(focus, key)) return false;
    if (isRemovalKey(key) && it->keys != Keys::typing) return bool(it->remove);
    switch (it->keys) {
        case Keys::press:
        case Keys::row:
            // An option of a group of several also takes the arrows that move
            // within it; a row takes them even alone, so that they never reach
            // the window's own keys on the way through a list.
            if (isArrowKey(key.key()) && isRow(focus)) return true;
            if (isArrowKey(key.key()) && isMember(focus)) return groupOf(const_cast<QWidget*>(focus)).size() > 1;
            return key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
        case Keys::typing: return false;  // the field takes its keys itself
        case Keys::arrows:
            return key.key() == Qt::Key_Left || key.key() == Qt::Key_Right || key.key() == Qt::Key_Up ||
                   key.key() == Qt::Key_Down || key.key() == Qt::Key_Home || key.key() == Qt::Key_End;
    }
    return false;
}

namespace {

// The outline grown by `by` all round, by stroking it.
QPainterPath grown(const QPainterPath& shape, double by) {
    QPainterPathStroker stroker;
    stroker.setWidth(2 * by);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(shape).united(shape);
}

}  // namespace

RingColors ringColors(const Tokens& look) { return {look.paper, look.ink}; }

QPainterPath ringPath(const QPainterPath& shape) {
    // What lies between the shape grown by the gap and the shape grown by the
    // gap and the ring's width.
    return grown(shape, kReach).subtracted(grown(shape, ringGap));
}

QPainterPath gapPath(const QPainterPath& shape) { return grown(shape, ringGap).subtracted(shape); }

void paintRing(QPainter& p, const RingColors& colors, const QPainterPath& shape) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colors.gap);
    p.drawPath(gapPath(shape));
    p.setBrush(colors.ring);
    p.drawPath(ringPath(shape));
    p.restore();
}

QPainterPath outlineOf(const QWidget* control) { return shapeOf(control); }

QWidget* ringView() { return ring() && ring()->isVisible() ? ring().data() : nullptr; }

QWidget* ringedControl() { return ringView() ? ring()->control() : nullptr; }

void setUpWindow(QWidget* content) {
    install();
    content->setFocusPolicy(Qt::ClickFocus);
    content->setFocus(Qt::OtherFocusReason);
    windowContents().emplace_back(content);
}

void holdFocus(QWidget* scope, QWidget* first) {
    install();
    auto& list = scopes();
    std::erase_if(list, [](const Scope& s) { return !s.scope; });
    QWidget* focus = QApplication::focusWidget();
    if (!focus) focus = scope->window()->focusWidget();
    const auto it = std::find_if(list.begin(), list.end(), [scope](const Scope& s) { return s.scope == scope; });
    // Held already, the scope keeps the widget it gives the focus back to.
    if (it == list.end() || !holds(scope, focus)) {
        if (it != list.end()) list.erase(it);
        list.push_back(Scope{scope, holds(scope, focus) ? nullptr : focus});
    }
    if (!(scope->focusPolicy() & Qt::ClickFocus)) scope->setFocusPolicy(Qt::ClickFocus);
    // A control of its own takes the focus at once, so the keys go there and a
    // screen reader follows the focus into the scope as it opens.
    // `first` may be the scope itself: the focus then rests on it until Tab.
    QWidget* target = first == scope || canTake(first, scope) ? first : nullptr;
    if (!target)
        for (QWidget* w : readingOrder(scope))
            if (canTake(w, scope)) {
                target = w;
                break;
            }
    focusQuietly(target ? target : scope);
}

void passFocus(const QWidget* from, QWidget* to) {
    install();
    QWidget* realm = realmOf(from);
    if (!realm) return;
    if (!to || !keyboardUsed(realm)) to = realm;
    // An option or a row the focus lands on is its group's Tab stop from now on.
    if (isMember(to)) to->setFocusPolicy(Qt::TabFocus);
    focusQuietly(to);
}

void releaseFocus(QWidget* scope) {
    if (!scope) return;
    const bool held =
        std::any_of(scopes().begin(), scopes().end(), [scope](const Scope& s) { return s.scope == scope; });
    if (held && holds(scope, QApplication::focusWidget())) returnFrom(scope);
    else std::erase_if(scopes(), [scope](const Scope& s) { return !s.scope || s.scope == scope; });
}

void leaveSpaceToWindow(QWidget* content) {
    install();
    windowKeysFor(content).space = true;
}

void setGroupMoves(QWidget* content, GroupMoves run) {
    install();
    windowKeysFor(content).moves = std::move(run);
}

void moveChoice(QWidget* control, const std::function<void()>& move) { runMove(control, move); }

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
    if (((w->focusPolicy() & Qt::TabFocus) || isMember(w)) && !w->focusProxy()) out.push_back(w);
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

std::vector<QWidget*> everyStop(QWidget* root) {
    std::vector<QWidget*> out;
    collect(root, out);
    // The root itself rests the focus; it is no stop.
    out.erase(std::remove(out.begin(), out.end(), root), out.end());
    return out;
}

}  // namespace

std::vector<QWidget*> readingOrder(QWidget* root) {
    std::vector<QWidget*> out = everyStop(root);
    // A group of options is one stop: the options other than its stop drop out.
    std::erase_if(out, [](QWidget* w) {
        if (!isMember(w) || !w->isEnabled() || !w->isVisibleTo(w->window())) return false;
        return stopOf(groupOf(w)) != w;
    });
    return out;
}

}  // namespace vantrel::KeyboardFocus
