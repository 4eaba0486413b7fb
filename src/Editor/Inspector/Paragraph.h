#pragma once
// A wrapping paragraph for the panels' cards: a themed label whose height
// follows the width it was given, so the box layouts of a card grow it to
// every line it wraps onto instead of clipping it to one.
#include "Design/ThemedLabel.h"

namespace vantrel {

class Paragraph : public ThemedLabel {
    Q_OBJECT
public:
    Paragraph(const QString& text, const QFont& font, Color color, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

}  // namespace vantrel
