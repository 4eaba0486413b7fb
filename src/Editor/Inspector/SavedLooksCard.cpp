/*
 * Lists the store's saved looks and lets the current style be saved under a typed name. The rows
 * follow the store: a looksChanged signal makes followLooks pass the ids on to the row list, which
 * gets its widgets from the make callback. Below them, setSavingLook swaps the dashed button for
 * the naming row, and saveStep, reached from the field's commit or the Save button, stores the
 * look and swaps back.
 */
#include "Editor/Inspector/SavedLooksCard.h"

#include "Design/KeyedRowList.h"
#include "Design/VBtn.h"
#include "Design/VTextField.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/DashedButton.h"
#include "Editor/Inspector/LookRow.h"
#include "Design/Theme.h"
#include "Design/ThemedLabel.h"
#include "Editor/Store/EditorTool.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

namespace vantrel {

SavedLooksCard::SavedLooksCard(EditorStore& store, QWidget* parent)
    : VCard(QStringLiteral("Presets"), std::nullopt, 10, parent), store_(store) {
    followTheme(this, [this] { setBand(tint(EditorTool::background, Theme::shared())); });

    KeyedRowList::Rows rows;
    // Rows are keyed by id alone, so the look is searched for again here. Both handlers capture it
    // by value, as the loop's reference into the store's list must not outlive this call.
    rows.make = [this](const std::string& id) -> QWidget* {
        for (const StyleLook& look : store_.looks())
            if (look.id == id)
                return new LookRow(
                    look, [this, look] { store_.applyLook(look); }, [this, look] { store_.deleteLook(look); });
        // An id without a look still yields a widget, though row() then returns null for it
        // because the cast to LookRow fails.
        return new QWidget;
    };
    rows.estimatedHeight = 38;
    rows_ = new KeyedRowList(std::move(rows), 6);
    addWidget(rows_);

    dashed_ = new DashedButton(QStringLiteral("+ Save current look as preset"), [this] { setSavingLook(true); });
    addWidget(dashed_);

    naming_ = new QWidget;
    auto* row = new QHBoxLayout(naming_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    nameField_ = new VTextField(QStringLiteral("Preset name\u2026"), QString(), false, 32);
    nameField_->setAccessibleName(QStringLiteral("Preset name"));
    nameField_->setOnTextChange([this](const QString& text) { lookName_ = text; });
    nameField_->setOnCommit([this] { saveStep(); });
    row->addWidget(nameField_, 1);
    VBtn::Options o;
    o.title = QStringLiteral("Save");
    o.variant = VButtonVariant::accent;
    o.size = VButtonSize::sm;
    auto* save = new VBtn(o, [this] { saveStep(); });
    save_ = save;
    row->addWidget(save);
    addWidget(naming_);
    naming_->hide();

    connect(&store_, &EditorStore::looksChanged, this, [this] { followLooks(); });
    // The signal only reports later changes, so the looks already stored are filled in here.
    followLooks();
}

LookRow* SavedLooksCard::row(const std::string& id) const { return qobject_cast<LookRow*>(rows_->row(id)); }

void SavedLooksCard::followLooks() {
    std::vector<std::string> ids;
    ids.reserve(store_.looks().size());
    for (const StyleLook& look : store_.looks()) ids.push_back(look.id);
    rows_->setIds(std::move(ids));
    rows_->setVisible(!store_.looks().empty());
}

void SavedLooksCard::setSavingLook(bool on) {
    if (on == savingLook_) return;
    savingLook_ = on;
    // Read before the visibility changes, because hiding a widget that has the focus takes the
    // focus away from it.
    const bool hadFocus = dashed_->hasFocus() || naming_->isAncestorOf(focusWidget());
    dashed_->setVisible(!on);
    naming_->setVisible(on);
    if (on) nameField_->lineEdit()->setFocus(Qt::OtherFocusReason);
    else if (hadFocus) dashed_->setFocus(Qt::OtherFocusReason);
}

void SavedLooksCard::saveStep() {
    // The name goes to the store before it is cleared, so the next naming starts from an empty
    // field.
    store_.saveLook(lookName_.toStdString());
    lookName_.clear();
    nameField_->setText(QString());
    setSavingLook(false);
}

}  // namespace vantrel
