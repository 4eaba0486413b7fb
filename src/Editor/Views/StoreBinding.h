#pragma once
// How views change the edit, each with its undo rule:
//  - a discrete choice (a segment, a toggle, a button) goes through
//    EditorStore::edit: one undo step when the settings really change, none
//    for the value they already hold;
//  - a slider writes live through EditorStore::editLive while it is dragged,
//    between beginGesture() and endGesture(): one undo step per drag, none
//    when the drag ends where it started.
// The helpers below wire a control both ways: its edits reach the store, and
// the store's changes reach the control, which is set only when the value it
// shows differs and never while the user is dragging it.
#include "Model/EditorSettings.h"

#include <QtCore/QVariant>

#include <functional>

namespace vantrel {

class EditorStore;
class VSegmented;
class VSlider;
class VSliderRow;

// A field of the settings, read and written by value.
template <class T>
struct SettingsField {
    std::function<T(const EditorSettings&)> get;
    std::function<void(EditorSettings&, const T&)> set;
};

// The field a member pointer names: field(&EditorSettings::padding).
template <class T>
SettingsField<T> field(T EditorSettings::*member) {
    return {[member](const EditorSettings& s) { return s.*member; },
            [member](EditorSettings& s, const T& v) { s.*member = v; }};
}

// A slider on a number of the settings: live while dragged, one undo step
// per drag. `text` (optional) fills the row's value text from the value.
void bindSlider(VSlider* slider, EditorStore& store, SettingsField<double> f);
void bindSliderRow(VSliderRow* row, EditorStore& store, SettingsField<double> f,
                   std::function<QString(double)> text = {});

// A segmented choice on a field whose values convert to and from QVariant
// (enums as their int): one undo step per change of choice.
void bindSegmented(VSegmented* control, EditorStore& store, SettingsField<QVariant> f);

}  // namespace vantrel
