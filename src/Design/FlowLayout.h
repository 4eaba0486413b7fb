#pragma once
// A Qt layout over Flow::arrange: its items at their ideal sizes on wrapping
// lines. Its height follows the width it is given; it keeps no cache between
// passes.
#include "Design/Flow.h"

#include <QtWidgets/QLayout>

#include <vector>

namespace vantrel {

class FlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayout(Flow::Rules rules, QWidget* parent = nullptr);
    ~FlowLayout() override;

    const Flow::Rules& rules() const { return rules_; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSizeF> itemSizes() const;

    Flow::Rules rules_;
    std::vector<QLayoutItem*> items_;
};

}  // namespace vantrel
