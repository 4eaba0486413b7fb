/*
 * Ties the label's height to its current width, asking for a new layout when a resize leaves the
 * two out of step.
 */
#include "Design/Paragraph.h"

namespace vantrel {

Paragraph::Paragraph(const QString& text, const QFont& font, Color color, QWidget* parent)
    : ThemedLabel(text, font, std::move(color), parent) {
    setWrapping(true);
}

QSize Paragraph::sizeHint() const {
    const QSize natural = ThemedLabel::sizeHint();
    // A width of 0 or 1 is no use for wrapping, so the natural width stands in.
    return {natural.width(), heightForWidth(width() > 1 ? width() : natural.width())};
}

QSize Paragraph::minimumSizeHint() const { return {0, sizeHint().height()}; }

void Paragraph::resizeEvent(QResizeEvent* e) {
    ThemedLabel::resizeEvent(e);
    if (heightForWidth(width()) != height()) updateGeometry();
}

}  // namespace vantrel
