#include "Home/HomeView.h"

#include "Design/SlimScrollBar.h"
#include "Design/Textures.h"
#include "Design/Tokens.h"
#include "Home/HomeTopBar.h"
#include "Home/PermissionsCard.h"
#include "Home/RecordingsColumn.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

HomeView::HomeView(Parts parts, QWidget* parent) : QWidget(parent) {
    repaintOnThemeChange(this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    topBar_ = new HomeTopBar;
    page->addWidget(topBar_);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(24, 24, 24, 24);
    body->setSpacing(24);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own: a focused card control scrolls itself into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFixedWidth(leftColumnWidth);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A column taller than the window scrolls, and its scroll bar says so.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    SlimScrollBar::followInk(scroll->verticalScrollBar(), this);
    left_ = new QWidget;
    auto* cards = new QVBoxLayout(left_);
    // Room below for the cards' hard shadows and at the trailing edge.
    cards->setContentsMargins(0, 0, 6, 8);
    cards->setSpacing(16);
    if (parts.newRecordingCard) cards->addWidget(parts.newRecordingCard);
    permissions_ = new PermissionsCard(*parts.probe, *parts.scheduler);
    cards->addWidget(permissions_);
    cards->addStretch(1);
    scroll->setWidget(left_);
    body->addWidget(scroll);

    recordings_ = new RecordingsColumn(*parts.library);
    body->addWidget(recordings_, 1);
    page->addLayout(body, 1);
}

void HomeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Tokens t = tokensFor(this);
    p.fillRect(rect(), t.paper);
    DotsTexture::paintDots(p, size(), withOpacity(t.ink, 0.08), 18, 2.3);
}

}  // namespace vantrel
