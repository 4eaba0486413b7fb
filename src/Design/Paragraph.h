#pragma once
// A wrapping paragraph for cards and banners: a themed label whose height
// follows the width it was given, so the box layouts around it grow it to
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
