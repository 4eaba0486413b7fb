/*
 * Draws the inspector's header band and keeps the panel below it in step with the store's open
 * tool. A toolChanged signal leads to showTool, which hands the tool to the header, deletes the
 * old panel and asks the panel maker for the next. The header paints itself and answers screen
 * readers from its own copy of the tool. The constructor builds the header, scroll area and
 * content layout before it first calls showTool, which uses all three.
 */
#include "Editor/Views/InspectorView.h"

#include "Design/DesignFonts.h"
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Design/VChip.h"
#include "Editor/Store/EditorStore.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

namespace {
QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QFont titleFont() {
    QFont f = DesignFonts::manrope(15, QFont::ExtraBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    return f;
}
}  // namespace

QString toolGroupTitle(EditorTool tool) {
    switch (tool) {
        case EditorTool::ai: return QStringLiteral("One click");
        case EditorTool::transcript: return QStringLiteral("Edit by text");
        case EditorTool::zoom:
        case EditorTool::cursor: return QStringLiteral("Motion");
        case EditorTool::background:
        case EditorTool::frame: return QStringLiteral("Style");
        case EditorTool::webcam:
        case EditorTool::captions: return QStringLiteral("Voice & face");
        case EditorTool::overlays: return QStringLiteral("Animations");
        case EditorTool::music: return QStringLiteral("Sound");
        case EditorTool::export_: return QStringLiteral("Finish");
    }
    // Reached only by a value with no case above, which gets an empty title. Leaving out a default
    // lets compilers that check enum switches point at an ungrouped tool.
    return {};
}

// ---- header -------------------------------------------------------------------------

InspectorHeader::InspectorHeader(EditorTool tool, QWidget* parent) : QWidget(parent), tool_(tool) {
    setFixedHeight(headerHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void InspectorHeader::setTool(EditorTool tool) {
    // The column's first showTool passes the tool the header was built with, so this return spares
    // a needless announcement and repaint.
    if (tool == tool_) return;
    tool_ = tool;
    Accessible::nameChanged(this);
    update();
}

QString InspectorHeader::accessibleText() const { return text(label(tool_)); }

QSize InspectorHeader::sizeHint() const { return QSize(InspectorView::columnWidth, headerHeight); }

void InspectorHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    p.fillRect(rect(), band(tool_, Theme::shared()));

    // The badge: the tool's symbol in a card-coloured circle.
    const double contentH = height() - 1;  // above the bottom rule
    // With the 47-point header contentH is 46, so the badge sits at y = (46 - 28) / 2 = 9 and
    // spans x from 16 to 44.
    const QRectF badge(16, (contentH - 28) / 2, 28, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(t.card);
    p.drawEllipse(badge);
    p.setPen(QPen(t.line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
    const QPointF c = badge.center();
    SymbolIcons::paint(p, QRectF(c.x() - 6.5, c.y() - 6.5, 13, 13), text(symbol(tool_)), t.ink);

    // The group over the tool's name.
    const QFont groupFont = VLabel::font(11, t.studio);
    const QFont nameFont = titleFont();
    const QFontMetricsF gm(groupFont), nm(nameFont);
    const double x = badge.right() + 10;
    // In the column the header is 318 wide (319 less the rule), so text starts at 44 + 10 = 54 and
    // has 318 - 16 - 54 = 248 points before it is elided.
    const double w = width() - 16 - x;
    const double blockH = gm.height() + 1 + nm.height();
    const double top = (contentH - blockH) / 2;
    // As the design system's caption label draws it: in capitals, ink (muted under the Studio look).
    p.setFont(groupFont);
    p.setPen(t.studio ? t.muted : t.ink);
    p.drawText(QRectF(x, top, w, gm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               gm.elidedText(toolGroupTitle(tool_).toUpper(), Qt::ElideRight, w));
    p.setFont(nameFont);
    p.setPen(t.ink);
    p.drawText(QRectF(x, top + gm.height() + 1, w, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nm.elidedText(text(label(tool_)), Qt::ElideRight, w));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, height() - 1, width(), 1), t.ink);
}

// ---- column -------------------------------------------------------------------------

InspectorView::InspectorView(EditorStore& store, PanelMaker panels, QWidget* parent)
    : QWidget(parent), store_(store), panels_(std::move(panels)) {
    setFixedWidth(columnWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    repaintOnThemeChange(this);

    auto* column = new QVBoxLayout(this);
    // The leading rule takes the first point of the width.
    column->setContentsMargins(1, 0, 0, 0);
    column->setSpacing(0);
    header_ = new InspectorHeader(store.tool(), this);
    column->addWidget(header_);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setFocusPolicy(Qt::NoFocus);
    // The paper shows through the scroll area.
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet(QString());
    auto* body = new QWidget;
    content_ = new QVBoxLayout(body);
    content_->setContentsMargins(16, 16, 16, 16);
    content_->setSpacing(16);
    // The body is resized to fill the viewport, so this stretch takes the spare height below a
    // short panel and keeps the panel at the top.
    content_->addStretch(1);
    scroll_->setWidget(body);
    body->setAutoFillBackground(false);  // the paper shows through (setWidget turns it on)
    column->addWidget(scroll_, 1);

    // Connecting alone makes no panel, so the direct call after it makes the one for the tool
    // already open.
    connect(&store_, &EditorStore::toolChanged, this, [this] { showTool(); });
    showTool();
}

void InspectorView::showTool() {
    const EditorTool tool = store_.tool();
    header_->setTool(tool);
    // Deleting the panel also takes it out of content_, leaving only the stretch there. The
    // QPointer reads null if the panel was already destroyed elsewhere, which prevents a second
    // delete.
    if (panel_) delete panel_.data();
    // Without a maker, or when it returns null, the body stays empty and made_ is not raised.
    panel_ = panels_ ? panels_(tool) : nullptr;
    if (!panel_) return;
    ++made_;
    content_->insertWidget(0, panel_);
    // The scroll position outlives the old panel, so the new one would otherwise open part-way
    // down.
    scroll_->verticalScrollBar()->setValue(0);
}

void InspectorView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Tokens t = tokensFor(this);
    p.fillRect(rect(), t.paper);
    p.fillRect(QRect(0, 0, 1, height()), t.ink);
}

}  // namespace vantrel
