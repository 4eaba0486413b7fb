#pragma once
// A row of chips or buttons that wraps onto further lines, the same spacing
// between items and between lines. With no width to fit it is as wide as its
// widest line.
#include "Design/FlowLayout.h"

#include <QtWidgets/QWidget>

namespace vantrel {

class WrapRow : public QWidget {
    Q_OBJECT
public:
    explicit WrapRow(double spacing = 8, QWidget* parent = nullptr);
    void addWidget(QWidget* w);
    FlowLayout* flow() const { return layout_; }

private:
    FlowLayout* layout_;
};

}  // namespace vantrel
