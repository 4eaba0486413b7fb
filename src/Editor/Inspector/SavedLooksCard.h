#pragma once
// The background panel's first card, "Presets": one row per saved look
// (apply, delete), then either the dashed "save current look" button or the
// naming row that saves the current style under a typed name. The naming
// row's state lives as long as the card, which the panel makes afresh.
#include "Design/VCard.h"

class QAbstractButton;

namespace vantrel {

class DashedButton;
class EditorStore;
class KeyedRowList;
class LookRow;
class VTextField;

class SavedLooksCard : public VCard {
    Q_OBJECT
public:
    explicit SavedLooksCard(EditorStore& store, QWidget* parent = nullptr);

    bool savingLook() const { return savingLook_; }
    QString lookName() const { return lookName_; }
    DashedButton* saveLookButton() const { return dashed_; }
    QWidget* namingRow() const { return naming_; }
    VTextField* nameField() const { return nameField_; }
    QAbstractButton* saveButton() const { return save_; }
    KeyedRowList* rows() const { return rows_; }
    LookRow* row(const std::string& id) const;

private:
    void followLooks();
    void setSavingLook(bool on);
    void saveStep();

    EditorStore& store_;
    bool savingLook_ = false;
    QString lookName_;
    KeyedRowList* rows_;
    DashedButton* dashed_;
    QWidget* naming_;
    VTextField* nameField_;
    QAbstractButton* save_;
};

}  // namespace vantrel
