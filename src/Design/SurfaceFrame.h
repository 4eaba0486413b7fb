#pragma once
// The surface modifiers for a whole widget: wraps content in a card surface, an
// ink outline and/or a hard shadow. The shadow's room (right and below) is kept
// whether or not the shadow shows, so the layout is the same in every state and
// in both looks. The outline is drawn above the content.
#include "Design/Tokens.h"

#include <QtWidgets/QWidget>

#include <optional>

class QVBoxLayout;

namespace vantrel {

class SurfaceFrame : public QWidget {
    Q_OBJECT
public:
    struct Pop {
        double offset = 6;
        double radius = 6;
        bool visible = true;
    };
    struct InkBorder {
        double radius = 6;
        std::optional<QColor> color;  // none: `line`
        double width = 1;
    };
    struct Card {
        std::optional<QColor> fill;  // none: `card`
        double radius = 6;
    };
    struct Style {
        std::optional<Pop> pop;
        std::optional<InkBorder> inkBorder;
        std::optional<Card> card;
    };

    explicit SurfaceFrame(Style style, QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return content_; }
    void setStyle(Style style);
    const Style& style() const { return style_; }
    void setPopVisible(bool visible);
    // The content's own rectangle, without the shadow's room.
    QRectF surfaceRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent*) override;

private:
    Style style_;
    QVBoxLayout* content_;
    QWidget* outline_ = nullptr;
};

}  // namespace vantrel
