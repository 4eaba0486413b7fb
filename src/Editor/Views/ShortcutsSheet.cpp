/*
 * Builds the shortcuts sheet once, in its constructor, from the editor's shortcut table: a title
 * row with a close button, then a scrolling list with a heading for each group and a row for each
 * shortcut. The base card supplies the backdrop, the keyboard handling and the motion, and gets
 * the same `dismiss` as the close button. The key caps and the icon button paint themselves from
 * the theme's tokens at each paint, so a change of theme needs only a repaint.
 */
#include "Editor/Views/ShortcutsSheet.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/SlimScrollBar.h"
#include "Design/Surfaces.h"
#include "Design/ThemedLabel.h"
#include "Design/Tokens.h"
#include "Design/WindowPalette.h"
#include "Editor/Store/EditorShortcuts.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace vantrel {

namespace {

QString text(const std::string& s) { return QString::fromUtf8(s.c_str()); }

QFont keysFont() { return DesignFonts::geistMono(11, QFont::Normal); }

// The list's height: its content's, at most the sheet's limit.
class BoundedScroll final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // Content 300 high gives a list of 300, content 700 one of 460, and the rest scrolls. Without
    // a widget the height is 0.
    QSize sizeHint() const override {
        const int h = widget() ? widget()->sizeHint().height() : 0;
        return QSize(QScrollArea::sizeHint().width(), std::min(h, ShortcutsSheet::maxListHeight));
    }
    // Lets a layout short of room squeeze a long list down to 120, while a list of 80 keeps its
    // 80.
    QSize minimumSizeHint() const override { return QSize(0, std::min(sizeHint().height(), 120)); }
};

}  // namespace

// ---- key cap ------------------------------------------------------------------------

ShortcutKeys::ShortcutKeys(const QString& keys, QWidget* parent) : QWidget(parent), keys_(keys) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

QSize ShortcutKeys::sizeHint() const {
    const QFontMetricsF fm(keysFont());
    // The text is centred when painted, so this leaves 8 points at each side and 2 above and below
    // it.
    return QSize(int(std::ceil(fm.horizontalAdvance(keys_))) + 16, int(std::ceil(fm.height())) + 4);
}

void ShortcutKeys::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(t.paper);
    p.drawPath(continuousRoundedRect(r, 4));
    paintInkBorder(p, t, r, 4, t.line, 1);
    p.setFont(keysFont());
    p.setPen(t.ink);
    p.drawText(r, Qt::AlignCenter, keys_);
}

// ---- close button -------------------------------------------------------------------

PlainIconButton::PlainIconButton(const QString& symbol, double size, const QString& name, std::function<void()> action,
                                 QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), size_(size) {
    KeyboardFocus::attach(this, [this] { return continuousRoundedRect(QRectF(rect()), 4); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(name);
    setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
    // The button owns its action; an empty one makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

QSize PlainIconButton::sizeHint() const {
    // A symbol of 12 gives a square of 20, with 4 points around the symbol.
    const int side = int(std::ceil(size_)) + 8;  // the symbol with room to aim at
    return QSize(side, side);
}

void PlainIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QPointF c = QRectF(rect()).center();
    const QRectF icon(c.x() - size_ / 2, c.y() - size_ / 2, size_, size_);
    SymbolIcons::paint(p, icon, symbol_, t.muted);
}

// ---- sheet --------------------------------------------------------------------------

ShortcutsSheet::ShortcutsSheet(std::function<void()> dismiss, QWidget* parent) : ModalCard(cardWidth, dismiss, parent) {
    // `dismiss` is copied here, into the base and into the close button, so it must not be moved
    // from before the last of them.
    setCancelAction(dismiss);
    // The key that shows the sheet closes it again.
    setClosingText(QStringLiteral("?"));
    setAccessibleName(QStringLiteral("Keyboard Shortcuts"));
    QVBoxLayout* column = contentLayout();

    auto* title = new QHBoxLayout;
    title->setContentsMargins(0, 0, 0, 0);
    title->addWidget(new ThemedLabel(QStringLiteral("Keyboard Shortcuts"), DesignFonts::manrope(14, QFont::DemiBold),
                                     [](const Tokens& t) { return t.ink; }));
    title->addStretch(1);
    close_ = new PlainIconButton(QStringLiteral("xmark"), 12, QStringLiteral("Close"), dismiss);
    title->addWidget(close_);
    column->addLayout(title);
    column->addSpacing(16);

    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    bool first = true;
    for (const std::string& group : EditorShortcuts::groups()) {
        QFont groupFont = DesignFonts::manrope(10, QFont::DemiBold);
        groupFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        auto* heading = new ThemedLabel(text(group).toUpper(), groupFont, [](const Tokens& t) { return t.muted; });
        // Holds the heading itself, not the spacing wrapper that later groups get, so a later
        // heading's position is relative to that wrapper.
        groupTitles_.push_back(heading);
        if (first) {
            rows->addWidget(heading);
        } else {
            // 10 points more above every later group than between rows.
            auto* spaced = new QWidget;
            auto* v = new QVBoxLayout(spaced);
            v->setContentsMargins(0, 10, 0, 0);
            v->setSpacing(0);
            v->addWidget(heading);
            rows->addWidget(spaced);
        }
        first = false;
        for (const EditorShortcut& s : EditorShortcuts::all()) {
            // Goes through the whole table for each group, so rows keep the table's order within
            // their group, and a shortcut whose group is not among groups() gets no row.
            if (s.group != group) continue;
            auto* line = new QWidget;
            auto* h = new QHBoxLayout(line);
            h->setContentsMargins(0, 3, 0, 3);
            auto* label = new ThemedLabel(text(s.label), DesignFonts::manrope(12, QFont::Normal),
                                          [](const Tokens& t) { return t.ink; });
            label->setShrinkable(true);
            // The label takes all the spare width, which pushes the fixed-size key cap to the
            // right edge.
            h->addWidget(label, 1);
            h->addWidget(new ShortcutKeys(text(s.keys)));
            rows->addWidget(line);
        }
    }
    list_ = new BoundedScroll;
    list_->setFrameShape(QFrame::NoFrame);
    // Keeps the body as wide as the viewport, so the key caps line up at the right and no sideways
    // scrolling is needed.
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Neither Tab nor a click gives the list the focus, which leaves the close button as the
    // control to receive it.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->viewport()->setAutoFillBackground(false);
    list_->setWidget(body);
    body->setAutoFillBackground(false);  // the card shows through (setWidget turns it on)
    // A slim scroll bar in the sheet's own look (dark under the dark looks).
    list_->setPalette(windowPalette(tokensFor(this)));
    SlimScrollBar::followInk(list_->verticalScrollBar(), this);
    column->addWidget(list_);
    // Comes last because the card is shown with its content in place; rows added later would need
    // a new layout.
    present();
}

}  // namespace vantrel
