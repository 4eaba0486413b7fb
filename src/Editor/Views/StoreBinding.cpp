/*
 * Ties a control to one settings field in both directions. The control's callbacks write through
 * the field's setter, while a `follow` closure reads the getter once at binding time and again on
 * each settingsChanged. The control is the context object of that connection, so the connection
 * ends with it. The callbacks hold a bare pointer to the store, which must therefore outlive any
 * use of the control.
 */
#include "Editor/Views/StoreBinding.h"

#include "Design/VSegmented.h"
#include "Design/VSlider.h"
#include "Editor/Store/EditorStore.h"

namespace vantrel {

void bindSlider(VSlider* slider, EditorStore& store, SettingsField<double> f) {
    EditorStore* s = &store;
    slider->setOnEditingChanged([s](bool editing) {
        if (editing) s->beginGesture();
        else s->endGesture();
    });
    slider->setOnChange([s, set = f.set](double v) { s->editLive([&](EditorSettings& e) { set(e, v); }); });
    auto follow = [slider, s, get = f.get] {
        if (slider->dragging()) return;
        const double v = get(s->settings());
        if (v != slider->value()) slider->setValue(v);
    };
    follow();
    QObject::connect(s, &EditorStore::settingsChanged, slider, follow);
}

void bindSliderRow(VSliderRow* row, EditorStore& store, SettingsField<double> f, std::function<QString(double)> text) {
    bindSlider(row->slider(), store, f);
    if (!text) return;
    EditorStore* s = &store;
    // Unlike the slider's own value, the text is refreshed during a drag too, so the readout
    // follows whenever settingsChanged arrives.
    auto follow = [row, s, get = f.get, text = std::move(text)] {
        const QString t = text(get(s->settings()));
        if (t != row->valueText()) row->setValueText(t);
    };
    follow();
    QObject::connect(s, &EditorStore::settingsChanged, row, follow);
}

void bindSegmented(VSegmented* control, EditorStore& store, SettingsField<QVariant> f) {
    EditorStore* s = &store;
    control->setOnSelect([s, set = f.set](const QVariant& v) { s->edit([&](EditorSettings& e) { set(e, v); }); });
    auto follow = [control, s, get = f.get] {
        const QVariant v = get(s->settings());
        if (v != control->selection()) control->setSelection(v);
    };
    follow();
    QObject::connect(s, &EditorStore::settingsChanged, control, follow);
}

}  // namespace vantrel
