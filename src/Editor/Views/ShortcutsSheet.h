#pragma once
// The keyboard-shortcuts sheet: the editor's shortcut table, grouped, in a
// modal card 440 points wide. The close button, Escape and a click on the
// backdrop all call `dismiss`; the list scrolls under a fixed title once it
// is taller than 460 points.
#include "Design/AccessibleControl.h"
#include "Editor/Views/ModalCard.h"

#include <QtWidgets/QAbstractButton>

#include <vector>

class QScrollArea;

namespace vantrel {

class ShortcutsSheet : public ModalCard {
    Q_OBJECT
public:
    static constexpr double cardWidth = 440;
    static constexpr int maxListHeight = 460;

    ShortcutsSheet(std::function<void()> dismiss, QWidget* parent);

    QAbstractButton* closeButton() const { return close_; }
    QScrollArea* list() const { return list_; }
    // The group titles, in order (their widgets).
    const std::vector<QWidget*>& groupTitles() const { return groupTitles_; }

private:
    QAbstractButton* close_ = nullptr;
    QScrollArea* list_ = nullptr;
    std::vector<QWidget*> groupTitles_;
};

// A key cap as the sheet shows it: the keys in "Geist Mono" 11 on the paper
// colour, outlined.
class ShortcutKeys : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    explicit ShortcutKeys(const QString& keys, QWidget* parent = nullptr);
    QString keys() const { return keys_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return keys_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString keys_;
};

// A symbol-only button without chrome (the sheets' close button).
class PlainIconButton : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    PlainIconButton(const QString& symbol, double size, const QString& name, std::function<void()> action,
                    QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return toolTip(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    double size_;
};

}  // namespace vantrel
