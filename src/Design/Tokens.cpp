/*
 * Supplies the colours a widget paints with. tokensFor() lets studioChrome() climb the parent
 * chain for a dynamic property, then returns the fixed Studio palette or a fresh copy of the
 * shared theme. Such a copy does not follow later changes, so widgets fetch it again when they
 * paint, and repaintOnThemeChange() prompts that. Qt does not tell children about a parent's
 * dynamic property, so setStudioChrome() sends its own event through the subtree.
 */
#include "Design/Tokens.h"

#include "Design/ColorText.h"
#include "Design/Theme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

namespace vantrel {

namespace {
constexpr const char* kStudioProperty = "studioChrome";
}

Tokens tokensOf(const Theme& th) {
    Tokens t;
    t.ink = th.ink(), t.paper = th.paper(), t.card = th.card(), t.cream = th.cream(), t.muted = th.muted();
    t.shadow = th.shadow(), t.onAccent = th.onAccent(), t.accent = th.accent(), t.accentDeep = th.accentDeep();
    t.accentSoft = th.accentSoft(), t.lilac = th.lilac(), t.lilacSoft = th.lilacSoft(), t.mint = th.mint();
    t.mintSoft = th.mintSoft(), t.rose = th.rose(), t.roseSoft = th.roseSoft(), t.indigo = th.indigo();
    t.indigoSoft = th.indigoSoft(), t.amberSoft = th.amberSoft(), t.danger = th.danger(), t.success = th.success();
    t.record = th.record();
    // The theme has no tokens for these three, so they borrow ink, accentSoft and card; the Studio
    // palette gives them colours of their own.
    t.line = th.ink();
    t.hover = th.accentSoft();
    t.well = th.card();
    t.studio = false;
    t.isDark = th.preset() == Theme::Preset::vezarDark;
    return t;
}

Tokens Tokens::live() { return tokensOf(Theme::shared()); }

const Tokens& Tokens::studioPalette() {
    // Built on first use and kept for the whole process, so the returned reference stays valid.
    static const Tokens palette = [] {
        Tokens t;
        t.ink = rgbColor(0xFFFFFF), t.paper = rgbColor(0x1E1E1E), t.card = rgbColor(0x2C2C2C);
        t.cream = rgbColor(0x383838), t.muted = rgbColor(0xA5A5A5), t.shadow = rgbColor(0x000000);
        t.onAccent = rgbColor(0xFFFFFF), t.accent = rgbColor(0x0D99FF), t.accentDeep = rgbColor(0x47B0FF);
        t.accentSoft = rgbColor(0x273C4C), t.lilac = rgbColor(0x234D6B), t.lilacSoft = rgbColor(0x2A353D);
        t.mint = rgbColor(0x34D399), t.mintSoft = rgbColor(0x2D453C), t.rose = rgbColor(0xF87171);
        t.roseSoft = rgbColor(0x443434), t.indigo = rgbColor(0x818CF8), t.indigoSoft = rgbColor(0x393A4B);
        t.amberSoft = rgbColor(0x4A3D27), t.danger = rgbColor(0xF87171), t.success = rgbColor(0x34D399);
        t.record = rgbColor(0xEF4444), t.line = rgbColor(0x444444), t.hover = rgbColor(0x3B3B3B);
        t.well = rgbColor(0x363636);
        t.studio = true;
        t.isDark = true;
        return t;
    }();
    return palette;
}

QColor Tokens::studioSplit() { return rgbColor(0xF97316); }
QColor Tokens::studioPlayhead() { return rgbColor(0xD4D4D4); }
QColor Tokens::studioPlayheadEcho() { return rgbColor(0x0EA5E9); }
QColor Tokens::studioTrim() { return rgbColor(0x737373); }

bool studioChrome(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kStudioProperty);
        // A valid value means the flag was set on this very widget, so an explicit false stops the
        // climb and overrides a true further up. A null widget skips the loop and gets false.
        if (v.isValid()) return v.toBool();
    }
    return false;
}

void setStudioChrome(QWidget* widget, bool on) {
    if (!widget) return;
    // Set before the events go out, because handlers such as VBtn::event() read studioChrome() at
    // once.
    widget->setProperty(kStudioProperty, on);
    // Sizes differ between the looks, so the subtree lays itself out again.
    QList<QWidget*> subtree = widget->findChildren<QWidget*>();
    // findChildren() returns all descendants but not the widget itself. The list holds plain
    // pointers, so handlers of the event must not delete widgets in this subtree.
    subtree.prepend(widget);
    for (QWidget* w : subtree) {
        QEvent e{static_cast<QEvent::Type>(studioChromeChangeEvent())};
        // Delivered synchronously, so the event can live on the stack and each handler has
        // finished before its widget is laid out again.
        QCoreApplication::sendEvent(w, &e);
        w->updateGeometry();
        w->update();
    }
}

int studioChromeChangeEvent() {
    // Registered once: each registerEventType() call hands out a new number, and comparisons with
    // an earlier one would fail.
    static const int type = QEvent::registerEventType();
    return type;
}

Tokens tokensFor(const QWidget* widget) { return studioChrome(widget) ? Tokens::studioPalette() : Tokens::live(); }

void repaintOnThemeChange(QWidget* widget) {
    // The widget is also the connection's context, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(&Theme::shared(), &Theme::changed, widget, [widget] {
        widget->updateGeometry();
        widget->update();
    });
}

QColor withOpacity(QColor c, double opacity) {
    // Scales the existing alpha instead of replacing it: 0.5 with an opacity of 0.5 gives 0.25.
    // The colour came by value, so the caller's stays as it was.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

}  // namespace vantrel
