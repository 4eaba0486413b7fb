/*
 * Sizes a scroll area by the height its content needs at a given width, limited by cap_, and
 * leaves the scrolling to QScrollArea. Both size hints and heightForWidth() go through
 * contentHeight(). Layout requests from the content and resizes of the area call updateGeometry(),
 * so that the parent layout asks for the height again.
 */
#include "Editor/Inspector/CappedScrollArea.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace vantrel {

CappedScrollArea::CappedScrollArea(QWidget* content, int cap, QWidget* parent) : QScrollArea(parent), cap_(cap) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    // The controls inside take the keyboard; the area itself is no stop.
    setFocusPolicy(Qt::NoFocus);
    // The fixed vertical policy makes the hinted height binding, and the height-for-width flag
    // lets a parent layout ask for the height at the width it is about to give.
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setWidget(content);
    // The card shows through.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
}

// Asks the content first, then its layout, and falls back to the plain size hint when neither
// depends on the width.
int CappedScrollArea::contentHeight(int width) const {
    const QWidget* content = widget();
    if (!content) return 0;
    if (content->hasHeightForWidth()) return content->heightForWidth(width);
    if (content->layout() && content->layout()->hasHeightForWidth())
        return content->layout()->totalHeightForWidth(width);
    return content->sizeHint().height();
}

// With a cap of 200, content of 140 gives 140 and content of 900 gives 200.
int CappedScrollArea::heightForWidth(int width) const { return std::min(cap_, contentHeight(width)); }

QSize CappedScrollArea::sizeHint() const {
    const int w = widget() ? widget()->sizeHint().width() : 0;
    return {w, heightForWidth(width() > 0 ? width() : w)};
}

QSize CappedScrollArea::minimumSizeHint() const { return {0, heightForWidth(width() > 0 ? width() : 300)}; }

bool CappedScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The content grew or shrank: the area's own height follows.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void CappedScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    updateGeometry();
}

}  // namespace vantrel
