#pragma once
// A vertical scroll area without visible scroll bars that is as tall as its
// content up to a cap, and scrolls beyond it: the long lists of the panels
// (transcript words, caption rows, report cuts) scroll inside their card
// instead of growing the inspector.
#include <QtWidgets/QScrollArea>

namespace vantrel {

class CappedScrollArea : public QScrollArea {
    Q_OBJECT
public:
    CappedScrollArea(QWidget* content, int cap, QWidget* parent = nullptr);

    int cap() const { return cap_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int contentHeight(int width) const;

    int cap_;
};

}  // namespace vantrel
