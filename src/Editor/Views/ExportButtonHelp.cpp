/*
 * Takes a button's help from the store's refusal, if there is one, and tells screen readers when
 * it changes.
 */
#include "Editor/Views/ExportButtonHelp.h"

#include "Design/VBtn.h"
#include "Editor/Store/EditorStore.h"

#include <QtGui/QAccessible>

namespace vantrel {

void followExportRefusal(VBtn& button, EditorStore& store, std::optional<QString> help) {
    VBtn* b = &button;
    EditorStore* s = &store;
    const auto follow = [b, s, help] {
        const auto refusal = s->exportRefusal();
        VBtn::Options o = b->options();
        o.help = refusal ? std::optional<QString>(QString::fromStdString(*refusal)) : help;
        // Runs on every settings change; without this test the options would be set and the
        // description announced again though the text is the same.
        if (o.help == b->options().help) return;
        b->setOptions(o);
        QAccessibleEvent told(b, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&told);
    };
    QObject::connect(&store, &EditorStore::settingsChanged, b, follow);
    follow();
}

}  // namespace vantrel
