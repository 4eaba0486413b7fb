/*
 * Builds one overlay's row: a summary line and, below it, an editor that is visible only while the
 * overlay is selected. Edits go to the store under the overlay's id, and display() carries the
 * stored item back into item_ and the widgets. The fields are chosen once from the item's kind, so
 * the optional ones stay null and are tested before use. Typing in the title or value runs inside
 * a store gesture that opens on focus and must be closed on blur, removal or destruction. The free
 * functions at the top hold the text and time rules and touch no widget.
 */
#include "Editor/Inspector/OverlayRow.h"

#include "Design/AccessibleControl.h"
#include "Design/CardIconButton.h"
#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/ThemedLabel.h"
#include "Design/Tokens.h"
#include "Design/VBtn.h"
#include "Design/VChip.h"
#include "Design/VTextField.h"
#include "Design/WindowPalette.h"
#include "Design/WrapRow.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/PanelText.h"
#include "Design/SymbolGlyph.h"
#include "Editor/Inspector/ToolCard.h"
#include "Platform/Icons/SymbolIcons.h"
#include "Timeline/FormatClock.h"
#include "Timeline/SmoothedPath.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantrel {

using PanelText::q;

// An empty result makes the constructor leave out the value field, so value_ stays null for the
// checklist and the chapter bar. The return after the switch covers a value outside the enum and
// also gives no field.
QString overlayValuePlaceholder(OverlayKind kind) {
    switch (kind) {
        case OverlayKind::checklist:
        case OverlayKind::chapterBar: return {};
        case OverlayKind::lowerThird:
        case OverlayKind::titleCard: return QStringLiteral("Subtitle");
        case OverlayKind::counter: return QStringLiteral("Number, e.g. $1,200 or 87%");
        case OverlayKind::steps: return QStringLiteral("Step, e.g. 2/5");
        case OverlayKind::quote: return QStringLiteral("Who said it");
        case OverlayKind::typewriter: return QStringLiteral("Text to type");
        case OverlayKind::emojiBurst: return QStringLiteral("Emoji");
        case OverlayKind::endCard: return QStringLiteral("URL or handle");
        case OverlayKind::compare: return QStringLiteral("Labels, e.g. Before|After");
        case OverlayKind::keywordPop:
        case OverlayKind::callout:
        case OverlayKind::spotlight: return QStringLiteral("Detail");
    }
    return {};
}

// This is independent of the value field: compare, end card and typewriter get both, while
// checklist and chapter bar get rows alone. A kind added here needs nothing else for its rows to
// be shown, stored and sized.
bool overlayHasRows(OverlayKind kind) {
    return kind == OverlayKind::checklist || kind == OverlayKind::compare || kind == OverlayKind::endCard ||
           kind == OverlayKind::chapterBar || kind == OverlayKind::typewriter;
}

QString overlayPositionName(OverlayPosition position) {
    switch (position) {
        case OverlayPosition::auto_: return QStringLiteral("Auto");
        case OverlayPosition::topLeft: return QStringLiteral("Top left");
        case OverlayPosition::top: return QStringLiteral("Top");
        case OverlayPosition::topRight: return QStringLiteral("Top right");
        case OverlayPosition::center: return QStringLiteral("Center");
        case OverlayPosition::bottomLeft: return QStringLiteral("Bottom left");
        case OverlayPosition::bottom: return QStringLiteral("Bottom");
        case OverlayPosition::bottomRight: return QStringLiteral("Bottom right");
    }
    return {};
}

OverlayItem nudgedOverlay(OverlayItem item, bool start, double delta, double duration) {
    double& v = start ? item.startTime : item.endTime;
    // The lower bound is applied last, so the nudged time never falls below zero: 0.3 - 0.5 gives
    // -0.2 and ends as 0.
    v = std::max(std::min(v + delta, duration), 0.0);
    // Whichever end moved, the overlay stays at least 0.8 s long.
    if (item.endTime < item.startTime + 0.8) item.endTime = item.startTime + 0.8;
    return item;
}

// Serves both the visible times line and the summary's accessible name, so a change here alters
// what is read aloud too. An empty title leaves out the separator as well.
QString overlayTimesText(const OverlayItem& item) {
    QString text = q(formatClock(item.startTime)) + PanelText::dash() + q(formatClock(item.endTime));
    if (!item.title.empty()) text += PanelText::dot() + q(item.title);
    return text;
}

namespace {

// The row's summary: pressing anywhere on it selects the overlay.
class SummaryButton : public QAbstractButton, public AccessibleControl {
public:
    explicit SummaryButton(QWidget* parent = nullptr) : QAbstractButton(parent) {
        // The focus outline is drawn 4 pixels outside the button on each side, since the summary's
        // layout has no margins and the outline would otherwise touch its contents.
        KeyboardFocus::attach(this, [this] { return continuousRoundedRect(QRectF(rect()).adjusted(-4, -4, 4, 4), 6); });
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return text_; }
    // Selection is reported to assistive tools as a checked state, since the button itself is
    // never made checkable.
    std::optional<bool> accessibleChecked() const override { return selected_; }
    // Compares before assigning and notifies after, so a listener that asks for the name or state
    // on the notification gets the new one. display() calls this on each refresh, and an unchanged
    // row announces nothing.
    void describe(const QString& text, bool selected) {
        const bool renamed = text != text_;
        const bool rechecked = selected != selected_;
        text_ = text;
        selected_ = selected;
        if (renamed) Accessible::nameChanged(this);
        if (rechecked) Accessible::checkedChanged(this);
    }

protected:
    // The child widgets in the button's layout show the content. QAbstractButton leaves paintEvent
    // pure virtual, so an empty override is still needed.
    void paintEvent(QPaintEvent*) override {}

private:
    QString text_;
    bool selected_ = false;
};

// A borderless button naming the overlay's position; pressing it opens the menu.
class PositionButton : public QAbstractButton, public AccessibleControl {
public:
    explicit PositionButton(QWidget* parent = nullptr) : QAbstractButton(parent) {
        KeyboardFocus::attach(this, [this] { return continuousRoundedRect(QRectF(rect()), 4); });
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        repaintOnThemeChange(this);
    }
    QAccessible::Role accessibleRole() const override { return QAccessible::ButtonMenu; }
    // The visible text is just the position, such as "Top left", so the spoken name adds what it
    // refers to.
    QString accessibleText() const override { return QStringLiteral("Position: ") + text(); }
    // The width hint depends on the text and the size policy is fixed, so a new name needs
    // updateGeometry() for the layout to give it a new width, besides the repaint.
    void display(const QString& name) {
        if (name == text()) return;
        setText(name);
        Accessible::nameChanged(this);
        updateGeometry();
        update();
    }
    static QFont labelFont() { return DesignFonts::manrope(11, QFont::Medium); }
    // Must agree with paintEvent(), which measures with the same font. For a text 50 wide the hint
    // is 68: the text starts at 2, the symbol covers 56 to 65, and 3 are left at the right.
    QSize sizeHint() const override {
        const QFontMetricsF fm(labelFont());
        return {int(std::ceil(fm.horizontalAdvance(text()))) + 4 + 10 + 4, int(std::ceil(fm.height())) + 6};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens t = tokensFor(this);
        const QFontMetricsF fm(labelFont());
        p.setFont(labelFont());
        // The pressed state shows in the text colour alone, as the button has no background to
        // change.
        p.setPen(isDown() ? t.muted : t.ink);
        const double w = fm.horizontalAdvance(text());
        p.drawText(QRectF(2, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        SymbolIcons::paint(p, QRectF(2 + w + 4, height() / 2.0 - 4.5, 9, 9), QStringLiteral("chevron.up.chevron.down"),
                           t.muted);
    }
};

QFont readoutFont() { return DesignFonts::geistMono(10.5, QFont::Normal); }

QString readoutText(const QString& label, double seconds) {
    return label + QLatin1Char(' ') + PanelText::fixed(seconds, 1);
}

}  // namespace

// The store arrives as a reference but is kept in a QPointer, so callbacks that run after it is
// destroyed find null and do nothing. selected_ is set before display() runs, which therefore sees
// no change of selection on the first pass.
OverlayRow::OverlayRow(EditorStore& store, const OverlayItem& item, bool selected, QWidget* parent)
    : QWidget(parent), store_(&store), item_(item), selected_(selected) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(8);

    // Summary.
    auto* summary = new SummaryButton;
    summary_ = summary;
    // The layout sits on the button itself, which makes the icon, texts, chip and remove button
    // its children. The remove button handles its own press, so removing does not also select.
    auto* line = new QHBoxLayout(summary);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    icon_ = new SymbolGlyph(q(symbol(item.kind)), 12, [](const Tokens& t) { return t.muted; });
    line->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    kindLabel_ = new ThemedLabel(q(label(item.kind)), DesignFonts::manrope(12, QFont::DemiBold),
                                 [](const Tokens& t) { return t.ink; });
    timesLabel_ =
        new ThemedLabel(QString(), DesignFonts::manrope(10.5, QFont::Normal), [](const Tokens& t) { return t.muted; });
    timesLabel_->setShrinkable(true);
    for (ThemedLabel* l : {kindLabel_, timesLabel_}) {
        // Mouse events pass through the labels to the summary button. The labels are also hidden
        // from assistive tools, because the button's own name already holds the same kind, times
        // and title.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        Accessible::setDecorative(l);
        texts->addWidget(l);
    }
    line->addLayout(texts, 1);
    aiChip_ = new VChip({QStringLiteral("AI"), std::nullopt, std::nullopt, false, 20, std::nullopt});
    aiChip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The tint is stored in the chip's style as a finished colour, so it has to be worked out
    // again when the theme changes. The rest of the style is read back and kept.
    followTheme(aiChip_, [this] {
        ChipStyle s = aiChip_->chipStyle();
        s.tint = tokensFor(aiChip_).accent;
        aiChip_->setStyle(s);
    });
    line->addWidget(aiChip_);
    // An open typing gesture is ended before the overlay is removed, so the removal does not fall
    // inside it.
    remove_ = new CardIconButton({QStringLiteral("trash"), false, true, QStringLiteral("Remove")}, [this] {
        if (!store_) return;
        closeGesture();
        store_->removeOverlay(item_.id);
    });
    line->addWidget(remove_);
    connect(summary_, &QAbstractButton::clicked, this, [this] {
        if (store_) store_->selectOverlay(item_.id);
    });
    stack->addWidget(summary_);

    // Editor.
    editor_ = new QWidget;
    auto* fields = new QVBoxLayout(editor_);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    title_ = textField(QStringLiteral("Title"), &OverlayItem::title);
    fields->addWidget(title_);
    const QString valuePlaceholder = overlayValuePlaceholder(item.kind);
    if (!valuePlaceholder.isEmpty()) {
        value_ = textField(valuePlaceholder, &OverlayItem::value);
        fields->addWidget(value_);
    }
    if (overlayHasRows(item.kind)) {
        fields->addWidget(fieldHeading(QStringLiteral("Rows (one per line)")));
        rows_ = new QPlainTextEdit;
        rows_->setAccessibleName(QStringLiteral("Rows"));
        rows_->setFrameShape(QFrame::NoFrame);
        // With both bars off, the field grows with its text up to the limit in resizeRows().
        // Longer text still scrolls with the cursor or the wheel.
        rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        rows_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next control instead of putting a tab character into a row.
        rows_->setTabChangesFocus(true);
        rows_->document()->setDocumentMargin(8);
        rows_->setFont(DesignFonts::manrope(12, QFont::Normal));
        // The viewport and style sheet are transparent because the row's own paintEvent() draws
        // the box behind this field.
        rows_->viewport()->setAutoFillBackground(false);
        rows_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
        followTheme(rows_, [this] { styleRows(); });
        // The height is adjusted for text set by display() too, but such text is not written back:
        // showingRows_ stops the handler before the store is touched.
        connect(rows_, &QPlainTextEdit::textChanged, this, [this] {
            resizeRows();
            if (showingRows_ || !store_) return;
            // Both separators a plain text edit keeps come out as line feeds.
            const QStringList lines = rows_->toPlainText().split(QLatin1Char('\n'));
            // Blank lines are kept, so "a", an empty line and "b" become three items, and an
            // emptied field becomes one empty item. Joining the items in display() therefore gives
            // exactly the text in the field, which leaves the cursor alone while the user types.
            std::vector<std::string> items;
            items.reserve(size_t(lines.size()));
            for (const QString& l : lines) items.push_back(l.toStdString());
            store_->updateOverlay(item_.id, [&](OverlayItem& o) {
                o.items = items;
                // Times the AI edit gave the rows no longer match them.
                o.itemTimes = std::nullopt;
            });
        });
        fields->addWidget(rows_);
    }

    // Start, End and the position on one line when the row is wide enough;
    // in a narrow column the position menu goes onto a line of its own
    // rather than squeezing the times into ellipses.
    auto* timing = new WrapRow(6);
    timing->addWidget(nudgeControl(QStringLiteral("Start"), true, &startReadout_));
    timing->addWidget(nudgeControl(QStringLiteral("End"), false, &endReadout_));
    auto* position = new PositionButton;
    position_ = position;
    connect(position_, &QAbstractButton::clicked, this, [this] { openPositionMenu(); });
    timing->addWidget(position_);
    fields->addWidget(timing);

    auto smallButton = [](const QString& title, const QString& symbol, std::function<void()> action) {
        VBtn::Options o;
        o.title = title;
        o.systemImage = symbol;
        o.variant = VButtonVariant::white;
        o.size = VButtonSize::xs;
        return new VBtn(o, std::move(action));
    };
    if (usesPoint(item.kind)) {
        point_ = smallButton(QStringLiteral("Point at the cursor here"), QStringLiteral("scope"), [this] {
            if (!store_) return;
            // The pointer is looked up at the playhead when the button is pressed. If no position
            // is found, the overlay keeps the point it has.
            const auto at = cursorAtTime(store_->currentTime(), store_->session().meta.cursorPositions);
            if (!at) return;
            store_->updateOverlay(item_.id, [&](OverlayItem& o) {
                o.x = at->x;
                o.y = at->y;
            });
        });
        fields->addWidget(point_, 0, Qt::AlignLeft);
    }
    // The length is taken before the start changes and added to the new start. An overlay from 4
    // to 7 with the playhead at 10 becomes 10 to 13.
    playhead_ = smallButton(QStringLiteral("Start at playhead"), QStringLiteral("arrow.right.to.line"), [this] {
        if (!store_) return;
        const double length = item_.endTime - item_.startTime;
        const double at = store_->currentTime();
        store_->updateOverlay(item_.id, [&](OverlayItem& o) {
            o.startTime = at;
            o.endTime = at + length;
        });
    });
    fields->addWidget(playhead_, 0, Qt::AlignLeft);
    stack->addWidget(editor_);

    // Comes last because display() uses the icon, labels, title field, readouts and position
    // button without null checks.
    display(item, selected);
}

// The child fields are destroyed by the QWidget base, after this class's members are gone.
// Clearing their focus callbacks first keeps a late focus change from reaching a dead row, and
// closeGesture() then balances a gesture that is still open.
OverlayRow::~OverlayRow() {
    title_->setOnFocusChange({});
    if (value_) value_->setOnFocusChange({});
    closeGesture();
}

// The member pointer lets one function serve both title and value. Each keystroke finds the
// overlay by id in the live settings, so an id that is no longer there changes nothing.
VTextField* OverlayRow::textField(const QString& placeholder, std::string OverlayItem::*field) {
    auto* f = new VTextField(placeholder, QString(), false, 28);
    f->setOnTextChange([this, field](const QString& typed) {
        if (!store_) return;
        const std::string text = typed.toStdString();
        store_->editLive([&](EditorSettings& s) {
            for (OverlayItem& o : s.overlays)
                if (o.id == item_.id) {
                    o.*field = text;
                    break;
                }
        });
    });
    f->setOnFocusChange([this](bool focused) {
        if (!store_) return;
        // Both fields share one flag. Moving from title to value sends the blur first, which ends
        // the first gesture, and the focus then begins a second, so each visit has its own. The
        // flag keeps a repeated focus signal from beginning twice.
        if (focused && !gestureOpen_) {
            store_->beginGesture();
            gestureOpen_ = true;
        } else if (!focused) {
            closeGesture();
        }
    });
    return f;
}

// Hands back the box and passes the readout out through the pointer, so display() can fill it
// later. The loop runs minus before plus, which is also their order on screen.
QWidget* OverlayRow::nudgeControl(const QString& label, bool start, ThemedLabel** readout) {
    auto* box = new QWidget;
    auto* row = plainRow(2);
    box->setLayout(row);
    *readout = new ThemedLabel(QString(), readoutFont(), [](const Tokens& t) { return t.ink; });
    row->addWidget(*readout);
    for (bool plus : {false, true}) {
        const double delta = plus ? 0.5 : -0.5;
        auto* b = new CardIconButton(
            {plus ? QStringLiteral("plus") : QStringLiteral("minus"), false, false,
             plus ? QStringLiteral("+0.5s") : QStringLiteral("\u22120.5s")},
            [this, start, delta] {
                if (!store_) return;
                const double duration = store_->duration();
                // The nudge starts from the overlay in the store, not from item_, so each press
                // builds on the stored times.
                store_->updateOverlay(item_.id, [&](OverlayItem& o) { o = nudgedOverlay(o, start, delta, duration); });
            });
        // The caption is the same for Start and End, so the accessible name puts the label in
        // front to tell the buttons apart.
        b->setAccessibleName(label + (plus ? QStringLiteral(" +0.5s") : QStringLiteral(" \u22120.5s")));
        // The first index is 0 for start and 1 for end, the second 0 for minus and 1 for plus: the
        // end's minus button is nudges_[1][0]. nudgeButton() uses the same mapping.
        nudges_[start ? 0 : 1][plus ? 1 : 0] = b;
        row->addWidget(b);
    }
    return box;
}

CardIconButton* OverlayRow::nudgeButton(bool start, bool plus) const { return nudges_[start ? 0 : 1][plus ? 1 : 0]; }

void OverlayRow::openPositionMenu() {
    // A menu deletes itself on closing, and menu_ is a QPointer that then turns null, so at most
    // one menu is tracked and a dead one is never reached.
    if (menu_) menu_->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A menu is a window of its own: it takes the look of the panel it opens from.
    menu->setPalette(windowPalette(tokensFor(this)));
    menu->setFont(DesignFonts::manrope(12, QFont::Normal));
    for (OverlayPosition p : allCases<OverlayPosition>()) {
        QAction* a = menu->addAction(overlayPositionName(p));
        a->setCheckable(true);
        a->setChecked(p == item_.position);
        connect(a, &QAction::triggered, this, [this, p] {
            if (store_) store_->updateOverlay(item_.id, [p](OverlayItem& o) { o.position = p; });
        });
    }
    menu_ = menu;
    // popup() returns at once, so the choice arrives later through the triggered signals. The menu
    // opens at the button's lower left corner.
    menu->popup(position_->mapToGlobal(QPoint(0, position_->height())));
}

// May be called any number of times: without an open gesture it returns at once. The flag is
// cleared before the store is told, so a call that comes back here during endGesture() does not
// end it twice.
void OverlayRow::closeGesture() {
    if (!gestureOpen_) return;
    gestureOpen_ = false;
    if (store_) store_->endGesture();
}

void OverlayRow::styleRows() {
    if (!rows_) return;
    const Tokens t = tokensFor(this);
    QPalette pal = rows_->palette();
    // Matching ink means the palette is already in place, so repeated calls from the theme
    // callback and event() set nothing.
    if (pal.color(QPalette::Active, QPalette::Text) == t.ink) return;
    // The same colours go into all three groups, so the text and its selection keep their look
    // when the window loses focus or the field is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Text, t.ink);
        pal.setColor(group, QPalette::Highlight, t.accentSoft);
        pal.setColor(group, QPalette::HighlightedText, t.ink);
    }
    rows_->setPalette(pal);
}

// Events can arrive before the constructor has made the rows field, and for kinds without one;
// styleRows() returns early in both cases.
bool OverlayRow::event(QEvent* e) {
    if (e->type() == studioChromeChangeEvent() || e->type() == QEvent::Polish) styleRows();
    return QWidget::event(e);
}

// The line count is held between 2 and 8. With a line spacing of 16 and a margin of 8, three lines
// give 48 + 16 + 2 = 66, an empty field gives 50, and twenty lines stop at 146.
void OverlayRow::resizeRows() {
    if (!rows_) return;
    const QFontMetricsF fm(rows_->font());
    // The document's height is counted in lines here.
    const double lines = std::clamp(rows_->document()->documentLayout()->documentSize().height(), 2.0, 8.0);
    const int h = int(std::ceil(lines * fm.lineSpacing() + 2 * rows_->document()->documentMargin())) + 2;
    // Setting the height only when it differs spares the layout a pass on each keystroke that adds
    // no line.
    if (rows_->height() != h || rows_->minimumHeight() != h) rows_->setFixedHeight(h);
}

// item_ is replaced before any widget is filled, so a callback set off on the way already works
// with the new item. Collapsed rows are filled too, which has the editor up to date when it opens.
void OverlayRow::display(const OverlayItem& item, bool selected) {
    const bool reselected = selected != selected_;
    item_ = item;
    selected_ = selected;
    icon_->setColor([selected](const Tokens& t) { return selected ? t.accent : t.muted; });
    timesLabel_->setText(overlayTimesText(item));
    // Searching backwards from position 0 makes this a plain prefix test: "ai-3" shows the chip,
    // "my-ai-3" does not.
    aiChip_->setVisible(item.id.rfind("ai-", 0) == 0);
    // The cast holds because the constructor puts nothing but a SummaryButton in summary_; the
    // class is local to this file, so the member has the base type.
    static_cast<SummaryButton*>(summary_)->describe(q(label(item.kind)) + QStringLiteral(", ") + overlayTimesText(item),
                                                    selected);
    editor_->setVisible(selected);
    title_->setText(q(item.title));
    if (value_) value_->setText(q(item.value));
    if (rows_) {
        QStringList lines;
        for (const std::string& s : item.items) lines << q(s);
        const QString text = lines.join(QLatin1Char('\n'));
        // setPlainText() resets the cursor and the field's own undo history, so it runs only when
        // the text really differs.
        if (rows_->toPlainText() != text) {
            showingRows_ = true;
            rows_->setPlainText(text);
            showingRows_ = false;
        }
        resizeRows();
    }
    startReadout_->setText(readoutText(QStringLiteral("Start"), item.startTime));
    endReadout_->setText(readoutText(QStringLiteral("End"), item.endTime));
    static_cast<PositionButton*>(position_)->display(overlayPositionName(item.position));
    // The row's own painting depends on selection for its border colour, so only a change of
    // selection needs a repaint here.
    if (reselected) update();
}

void OverlayRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const QRectF r = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(t.card);
    p.drawPath(continuousRoundedRect(r, 6));
    paintInkBorder(p, t, r, 6, selected_ ? t.accent : withOpacity(t.line, 0.6), 1);
    // The box is skipped for kinds without rows and while the editor is collapsed, when there is
    // no field to draw behind.
    if (rows_ && !rows_->isHidden() && editor_->isVisible()) {
        // The rows field's box: paper under the Studio look, the card colour otherwise.
        const QRectF box = QRectF(rows_->geometry().translated(editor_->pos()));
        p.setPen(Qt::NoPen);
        p.setBrush(t.studio ? t.paper : t.card);
        p.drawPath(continuousRoundedRect(box, 8));
        paintInkBorder(p, t, box, 8, std::nullopt, 1);
    }
}

}  // namespace vantrel
