/*
 * Turns the answers of self-painted controls into the accessibility interfaces Qt hands to screen
 * readers. Once installed, the factory picks a description for each widget it is asked about: one
 * built on AccessibleControl, a plain container, or none, which leaves the widget to Qt. A control
 * lists its parts first and its child widgets after them, and the index arithmetic in both
 * directions relies on that order. Part interfaces are made on first request and live until their
 * control's interface is destroyed. The change functions at the end send events that refer to the
 * same tree.
 */
#include "Design/AccessibleControl.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>
#include <QtWidgets/private/qwidget_p.h>

#include <cmath>
#include <vector>

namespace vantrel {

namespace {

// Name of the dynamic property that marks a widget as decorative; setDecorative writes it and
// isDecorative reads it.
constexpr const char* kDecorative = "vantrelDecorative";

// The child widgets a screen reader sees: what Qt lists, less the decorative ones.
QList<QWidget*> visibleChildren(const QWidget* w) {
    QList<QWidget*> out;
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        // Windows and menus are not part of their parent's content. Skipping a decorative widget
        // also drops what it holds, because the walk down the tree does not enter it.
        if (!c || c->isWindow() || qobject_cast<QMenu*>(c) || Accessible::isDecorative(c)) continue;
        const QString name = c->objectName();
        // These are object names Qt gives to its own internal helper widgets.
        if (name == QLatin1String("qt_rubberband") || name == QLatin1String("qt_spinbox_lineedit")) continue;
        out.append(c);
    }
    return out;
}

// A widget of ours or a plain QWidget: nothing of Qt's between it and QWidget,
// so Qt has no better description of it.
bool isPlainWidget(const QMetaObject* mo) {
    // Walks up from the widget's class to QWidget and gives up at the first name starting with Q.
    // CardIconButton fails here because QAbstractButton lies between it and QWidget.
    for (; mo && mo != &QWidget::staticMetaObject; mo = mo->superClass())
        if (QByteArray(mo->className()).startsWith('Q')) return false;
    // Null means the chain ended without meeting QWidget.
    return mo != nullptr;
}

// Containers: Qt's own description, without decorative children; a window is a frame.
class ContainerAccessible : public QAccessibleWidget {
public:
    ContainerAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    // The count, child() and indexOfChild() each build the same filtered list, so their indexes
    // agree as long as the children do not change in between.
    int childCount() const override { return int(visibleChildren(widget()).size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> kids = visibleChildren(widget());
        if (index < 0 || index >= kids.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(kids[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object()) return -1;
        // An object that is not a widget casts to null, which the list does not contain, so the
        // result is -1.
        return int(visibleChildren(widget()).indexOf(qobject_cast<QWidget*>(child->object())));
    }
};

class PartAccessible;

// A painted control, described by its AccessibleControl answers.
class ControlAccessible : public ContainerAccessible, public QAccessibleValueInterface {
public:
    // The Client role given to the base is only a placeholder, since role() below asks the
    // control.
    ControlAccessible(QWidget* w, AccessibleControl* c) : ContainerAccessible(w, QAccessible::Client), control_(c) {}
    ~ControlAccessible() override {
        // child() registered these interfaces by hand and no QObject stands behind them, so they
        // have to be deleted here. An id of 0 marks a part nobody has asked for.
        for (QAccessible::Id id : parts_)
            if (id) QAccessible::deleteAccessibleInterface(id);
    }

    AccessibleControl* control() const { return isValid() ? control_ : nullptr; }
    QWidget* controlWidget() const { return widget(); }

    QAccessible::Role role() const override { return control_->accessibleRole(); }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name: {
                // Painted controls draw no mnemonics: an ampersand is one ("Captions & music").
                QString name = widget()->accessibleName();
                if (name.isEmpty()) name = control_->accessibleText();
                return name;
            }
            case QAccessible::Description: {
                // A description equal to the name is dropped, or a reader would say the same words
                // twice.
                const QString d = QAccessibleWidget::text(t);
                return d == text(QAccessible::Name) ? QString() : d;
            }
            case QAccessible::Value: {
                // A control without a range has no value text. With one, the control's own wording
                // wins and the bare number is the fallback.
                if (!control_->accessibleRange()) return {};
                const QString v = control_->accessibleValueText();
                return v.isEmpty() ? QString::number(control_->accessibleRange()->value) : v;
            }
            default: return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // No answer means the control has no on/off state, so it is not reported as checkable at
        // all, rather than as unchecked.
        if (const auto checked = control_->accessibleChecked()) {
            s.checkable = true;
            s.checked = *checked;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(widget())) s.pressed = b->isDown();
        return s;
    }

    // With 3 parts and 2 child widgets this gives 5: indexes 0 to 2 are the parts, 3 and 4 the
    // widgets.
    int childCount() const override { return control_->accessiblePartCount() + ContainerAccessible::childCount(); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override {
        // Keyboard focus sits on the whole widget, so the first checked part stands in as the
        // focused child. If none is checked, Qt's own answer is used.
        if (widget()->hasFocus())
            for (int i = 0; i < control_->accessiblePartCount(); ++i)
                if (control_->accessiblePart(i).checked.value_or(false)) return child(i);
        return QAccessibleWidget::focusChild();
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        // Offered only while there is a range, so other controls are not taken for sliders. The
        // cast matters: the caller gets a void pointer, which must point at the value interface's
        // own base part of this object.
        if (t == QAccessible::ValueInterface && control_->accessibleRange())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) {
            if (control_->accessiblePressable()) {
                names << pressAction();
                if (control_->accessibleChecked()) names << toggleAction();
            }
            if (control_->accessibleRange()) names << increaseAction() << decreaseAction();
        }
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        // Checked again here because a client may hold action names it read while the widget was
        // enabled.
        if (!widget()->isEnabled()) return;
        if ((name == pressAction() || name == toggleAction()) && control_->accessiblePressable())
            control_->accessiblePress();
        else if (name == increaseAction() || name == decreaseAction()) {
            if (const auto r = control_->accessibleRange()) {
                // Without a step, one action moves a hundredth of the range: from 0 to 200 that is
                // 2. The sum is passed on as it is, so limits are up to setAccessibleValue().
                const double by = r->step > 0 ? r->step : (r->maximum - r->minimum) / 100;
                control_->setAccessibleValue(r->value + (name == increaseAction() ? by : -by));
            }
        } else QAccessibleWidget::doAction(name);
    }

    // QAccessibleValueInterface
    QVariant currentValue() const override { return range().value; }
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        const double v = value.toDouble(&ok);
        // Values that do not convert to a number, as well as NaN and infinity, are ignored.
        if (ok && std::isfinite(v) && widget()->isEnabled()) control_->setAccessibleValue(v);
    }
    QVariant maximumValue() const override { return range().maximum; }
    QVariant minimumValue() const override { return range().minimum; }
    QVariant minimumStepSize() const override { return range().step; }

private:
    // Without a range the value, limits and step all read as 0.
    AccessibleControl::Range range() const { return control_->accessibleRange().value_or(AccessibleControl::Range{}); }

    // The same object as the widget, seen through its other base class; not owned.
    AccessibleControl* control_;
    // Interface ids by part index, 0 where none has been made. Mutable because the const child()
    // fills it on demand.
    mutable std::vector<QAccessible::Id> parts_;
};

// One part of a control: a segment with its own name, state and Press.
class PartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PartAccessible(QWidget* w, int index) : widget_(w), index_(index) {}

    // The interface can outlast its part: when the control's part count falls to index_ or below,
    // it stays registered but reports itself invalid.
    bool isValid() const override { return control() && index_ < control()->accessiblePartCount(); }
    // A part is not a QObject, so it is known by its registered id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(widget_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? part().name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        // Rounds outwards to whole pixels: a part from x 0.5 to 10.5 is reported as 0 to 11.
        const QRect local = part().rect.toAlignedRect();
        return QRect(widget_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return isValid() ? part().role : QAccessible::NoRole; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const AccessibleControl::Part p = part();
        s.disabled = !widget_->isEnabled();
        s.invisible = !widget_->isVisible();
        s.focusable = widget_->focusPolicy() != Qt::NoFocus;
        if (p.checked) {
            s.checkable = true;
            s.checked = *p.checked;
            // Only a checked part can show focus, which matches ControlAccessible::focusChild().
            s.focused = *p.checked && widget_->hasFocus();
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override {
        return isValid() && widget_->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid() && widget_->isEnabled()) control()->pressAccessiblePart(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The cast is made afresh on each call, so it gives null once the widget is gone.
    AccessibleControl* control() const { return widget_ ? dynamic_cast<AccessibleControl*>(widget_.data()) : nullptr; }
    // Requires a live control; callers test isValid() first.
    AccessibleControl::Part part() const { return control()->accessiblePart(index_); }

    QPointer<QWidget> widget_;
    int index_;
};

QAccessibleInterface* ControlAccessible::child(int index) const {
    const int parts = control_->accessiblePartCount();
    if (index < 0) return nullptr;
    if (index >= parts) return ContainerAccessible::child(index - parts);
    // The list grows to the highest index asked for and does not shrink when the part count falls.
    if (size_t(index) >= parts_.size()) parts_.resize(size_t(index) + 1, 0);
    // Made and registered once, so a client asking again gets the same object with the same id.
    // Registering hands ownership to Qt.
    if (!parts_[size_t(index)])
        parts_[size_t(index)] = QAccessible::registerAccessibleInterface(new PartAccessible(widget(), index));
    return QAccessible::accessibleInterface(parts_[size_t(index)]);
}

int ControlAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child) return -1;
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    // Parts are matched by id, and only up to the current count, so one that no longer exists is
    // not found.
    for (size_t i = 0; i < parts_.size() && int(i) < control_->accessiblePartCount(); ++i)
        if (parts_[i] == id) return int(i);
    // A part has no object and gives -1 here; a child widget's position is moved up past the
    // parts.
    const int at = ContainerAccessible::indexOfChild(child);
    return at < 0 ? -1 : at + control_->accessiblePartCount();
}

QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    // Decided once, for the object's own class; the walk up its bases asks again.
    if (className != QLatin1String(object->metaObject()->className())) return nullptr;
    auto* w = static_cast<QWidget*>(object);
    // A widget in its destructor has lost its own class: describe nothing.
    if (QWidgetPrivate::get(w)->data.in_destructor) return nullptr;
    // Tested before the plain-widget case, because a control deriving directly from QWidget would
    // pass that test too and lose its answers.
    if (auto* control = dynamic_cast<AccessibleControl*>(w)) return new ControlAccessible(w, control);
    if (isPlainWidget(object->metaObject()))
        return new ContainerAccessible(w, w->isWindow() ? QAccessible::Window : QAccessible::Client);
    return nullptr;
}

void send(QAccessibleEvent& e) {
    if (QAccessible::isActive()) QAccessible::updateAccessibility(&e);
}

}  // namespace

AccessibleControl::AccessibleControl() { Accessible::install(); }

// The cast goes sideways, from this base to the button base of the same object, and finds it only
// if the concrete class derives from both.
bool AccessibleControl::accessiblePressable() const { return dynamic_cast<const QAbstractButton*>(this) != nullptr; }

void AccessibleControl::accessiblePress() {
    if (auto* b = dynamic_cast<QAbstractButton*>(this); b && b->isEnabled()) b->click();
}

namespace Accessible {

void install() {
    static bool installed = false;
    // Without an application nothing is recorded as installed, so a later call tries again.
    if (installed || !qApp) return;
    installed = true;
    QAccessible::installFactory(factory);
}

void setDecorative(QWidget* widget, bool decorative) {
    // The mark has an effect only through our factory, so it is installed first.
    install();
    widget->setProperty(kDecorative, decorative);
}

bool isDecorative(const QWidget* widget) { return widget->property(kDecorative).toBool(); }

void checkedChanged(QWidget* control) {
    // The event's state names the flags that changed, not their new values, so checked is set here
    // even when the control was just unchecked.
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent e(control, changed);
    send(e);
}

void partCheckedChanged(QWidget* control, int part) {
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent e(control, changed);
    // The part number serves directly as the child index because parts come before child widgets.
    e.setChild(part);
    send(e);
}

void valueChanged(QWidget* control, double value) {
    QAccessibleValueChangeEvent e(control, value);
    send(e);
}

void nameChanged(QWidget* control) {
    QAccessibleEvent e(control, QAccessible::NameChanged);
    send(e);
}

QString countText(qint64 n, const QString& one, const QString& many) {
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

}  // namespace Accessible

}  // namespace vantrel
