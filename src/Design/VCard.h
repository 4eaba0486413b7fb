#pragma once
// Groups related controls under an optional heading. Live look: an outlined card
// with a heading strip in a band colour over an ink rule, then padded content.
// Studio look: no surface at all, a small muted heading above the content.
#include "Design/AccessibleControl.h"
#include "Design/Tokens.h"

#include <QtWidgets/QWidget>

#include <optional>

class QVBoxLayout;

namespace vantrel {

// To screen readers a group named by its heading.
class VCard : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    explicit VCard(std::optional<QString> title = std::nullopt, std::optional<QColor> band = std::nullopt,
                   double spacing = 10, QWidget* parent = nullptr);

    // The card's content: add the widgets of the card here.
    QVBoxLayout* contentLayout() const { return content_; }
    void addWidget(QWidget* w);

    void setTitle(std::optional<QString> title);
    void setBand(std::optional<QColor> band);
    const std::optional<QString>& title() const { return title_; }
    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    QString accessibleText() const override { return title_.value_or(QString()); }
    // The heading strip's height in the current look (0 without a title).
    double headingHeight() const;
    static QFont headingFont(bool studio);

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void relayout();

    std::optional<QString> title_;
    std::optional<QColor> band_;
    double spacing_;
    QVBoxLayout* outer_;
    QVBoxLayout* content_;
    QWidget* outline_ = nullptr;  // draws the outline above the content
    bool lastStudio_ = false;
};

}  // namespace vantrel
