/*
 * Shows the store's clips, zooms, captions and media as four groups of rows, above a card about
 * the recording. A change of settings or selection calls refresh(), which describes the wanted
 * rows as entries and passes each group to fill(); that matches entries to existing rows by id,
 * reuses, makes, moves and deletes rows, and hands on the keyboard focus. Clicking a row calls the
 * store, whose signals lead back to refresh(), so rows can be updated or deleted while their own
 * action runs. The rows hold no model data beyond their look and their callbacks.
 */
#include "Editor/Studio/StudioLayersPanel.h"

#include "Design/DesignFonts.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/ThemedLabel.h"
#include "Design/Tokens.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Studio/LayerTexts.h"
#include "Platform/Icons/SymbolIcons.h"
#include "Timeline/FormatClock.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace vantrel {

namespace {

QString clockText(double t) { return QString::fromStdString(formatClock(t)); }

QFont groupTitleFont() {
    QFont f = DesignFonts::manrope(10, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return f;
}

// Matches by time with a tolerance, as the selection is a plain range without an id. A selection
// of 2.000 to 5.004 matches a clip of 2 to 5, being 0.004 off at the end; a difference of 0.01 or
// more at either end does not match.
bool sameClip(const TimeRange& a, const TimelineEdit::Segment& b) {
    return std::abs(a.start - b.start) < 0.01 && std::abs(a.end - b.end) < 0.01;
}

// The summary of the recording at the foot of the column.
class RecordingInfoCard final : public QWidget {
public:
    RecordingInfoCard(const EditorStore& store, QWidget* parent) : QWidget(parent) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 24, 24, 24);
        outer->setSpacing(4);
        auto* head = new QHBoxLayout;
        head->setSpacing(6);
        head->setContentsMargins(0, 0, 0, 0);
        // An empty widget that only reserves the icon's place in the layout; paintEvent() draws
        // the symbol at its geometry, over the card.
        auto* icon = new QWidget(this);
        icon->setFixedSize(11, 14);
        icon_ = icon;
        head->addWidget(icon);
        head->addWidget(new ThemedLabel(
            QStringLiteral("Recording"), DesignFonts::manrope(11, QFont::DemiBold),
            [](const Tokens& t) { return t.ink; }, this));
        head->addStretch(1);
        outer->addLayout(head);
        auto* info = new ThemedLabel(
            LayerTexts::recordingInfo(store.session().meta), DesignFonts::geistMono(10, QFont::Normal),
            [](const Tokens& t) { return t.muted; }, this);
        info->setMinimumScale(0.8);
        info->setShrinkable(true);
        outer->addWidget(info);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens& t = Tokens::studioPalette();
        // The card is inset by 12 and the layout by 24, which leaves 12 points of padding between
        // the card's edge and its text.
        const QRectF card = QRectF(rect()).adjusted(12, 12, -12, -12);
        p.fillPath(continuousRoundedRect(card, 12), withOpacity(t.accent, 0.08));
        p.setPen(QPen(withOpacity(t.accent, 0.25), 1));
        p.drawPath(continuousRoundedRect(strokeInset(card, 1), 11.5));
        // The slot is 11 × 14; taking 1.5 off the top and the bottom leaves an 11 × 11 square for
        // the symbol.
        SymbolIcons::paint(p, QRectF(icon_->geometry()).adjusted(0, 1.5, 0, -1.5), QStringLiteral("record.circle"),
                           t.accent);
    }

private:
    QWidget* icon_;
};

}  // namespace

// ---- rows -----------------------------------------------------------------------------

LayerRow::LayerRow(Look look, std::function<void()> action, QWidget* parent)
    : StudioButton(look.name, std::move(action), parent), look_(std::move(look)) {
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The parameter has been moved into look_ by now, so the body reads the member.
    setToolTip(look_.name);
    setChosen(look_.selected);
}

void LayerRow::setLook(Look look) {
    if (look == look_) return;
    // Must be worked out before look_ is overwritten. The time counts as well, because
    // accessibleText() includes it.
    const bool renamed = look.name != look_.name || look.time != look_.time;
    look_ = std::move(look);
    setText(look_.name);
    setToolTip(look_.name);
    // A list item has no chosen state; setting one here would undo what setListItem() cleared.
    if (!listItem_) setChosen(look_.selected);
    if (renamed) Accessible::nameChanged(this);
    update();
}

// Turns the row from one choice of a group into a plain list entry, and there is no way back.
// Clearing the chosen state takes away the radio button's checked value, and attaching the focus
// again replaces the keys with those for rows.
void LayerRow::setListItem() {
    if (listItem_) return;
    listItem_ = true;
    setChosen(std::nullopt);
    KeyboardFocus::attach(
        this, [this] { return shape(); }, KeyboardFocus::Keys::row);
}

void LayerRow::setRemoval(std::function<void()> remove) {
    const bool had = bool(remove_);
    remove_ = std::move(remove);
    // The focus handler is registered only when the row gains a removal and dropped only when it
    // loses it. Swapping one removal for another needs neither, as the handler looks up remove_
    // when it runs.
    if (had == bool(remove_)) return;
    if (!remove_) return KeyboardFocus::setRemoval(this, {});
    KeyboardFocus::setRemoval(this, [this] {
        // A copy: taking the layer away deletes this row.
        if (auto run = remove_) run();
    });
}

QAccessible::Role LayerRow::accessibleRole() const {
    return listItem_ ? QAccessible::ListItem : StudioButton::accessibleRole();
}

// The time is joined to the name, so a reader hears what the row shows, such as "Webcam, On".
QString LayerRow::accessibleText() const { return look_.name + QStringLiteral(", ") + look_.time; }

void LayerRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens& t = Tokens::studioPalette();
    const QRectF r(rect());
    const bool lit = look_.selected || hovering();
    if (look_.selected) {
        // The selected look comes first, so a selected row looks the same whether or not the
        // pointer is over it.
        p.fillPath(continuousRoundedRect(r, 8), withOpacity(t.accent, 0.2));
        p.setPen(QPen(withOpacity(t.accent, 0.5), 1));
        p.drawPath(continuousRoundedRect(strokeInset(r, 1), 7.5));
    } else if (hovering()) {
        p.fillPath(continuousRoundedRect(r, 8), withOpacity(Qt::white, 0.06));
    }
    const QColor fg = lit ? t.ink : t.muted;
    p.setOpacity(0.7);
    // Centred in the height: (28 - 12) / 2 = 8.
    SymbolIcons::paint(p, QRectF(8, (r.height() - 12) / 2, 14, 12), look_.symbol, fg);
    p.setOpacity(1);

    const QFont timeFont = DesignFonts::geistMono(10, QFont::Normal);
    const QFontMetricsF tm(timeFont);
    // The time is measured first because it is never shortened; the name gets what is left.
    const double timeW = tm.horizontalAdvance(look_.time);
    const double right = r.width() - 8;
    p.setFont(timeFont);
    p.setPen(withOpacity(fg, 0.5));
    p.drawText(QRectF(right - timeW - 1, 0, timeW + 1, r.height()), Qt::AlignVCenter | Qt::AlignRight, look_.time);

    const QFont nameFont = DesignFonts::manrope(11, QFont::Medium);
    const double nameX = 8 + 14 + 8;
    // In a row 200 wide with a time of 24, right is 192 and the name starts at 30, leaving 192 -
    // 24 - 4 - 8 - 30 = 126. A very narrow row gives 0 instead of a negative width.
    const double nameW = std::max(0.0, right - timeW - 4 - 8 - nameX);
    p.setFont(nameFont);
    p.setPen(fg);
    p.drawText(QRectF(nameX, 0, nameW, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(nameFont).elidedText(look_.name, Qt::ElideRight, nameW));
}

// ---- column ---------------------------------------------------------------------------

StudioLayersPanel::StudioLayersPanel(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setFixedWidth(columnWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    // The trailing hairline takes the last point of the width.
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(40);
    auto* headRow = new QHBoxLayout(header);
    // The bottom point stays free for the hairline that paintEvent() draws at y = 39.
    headRow->setContentsMargins(16, 0, 16, 1);
    headRow->addWidget(new ThemedLabel(
        QStringLiteral("Page 1"), DesignFonts::manrope(11, QFont::DemiBold), [](const Tokens& t) { return t.ink; },
        header));
    headRow->addStretch(1);
    // Empty until the refresh() at the end of the constructor fills it in.
    length_ = new ThemedLabel(
        QString(), DesignFonts::geistMono(10, QFont::Normal), [](const Tokens& t) { return withOpacity(t.muted, 0.6); },
        header);
    length_->setAccessibleName(QStringLiteral("Video length"));
    headRow->addWidget(length_);
    column->addWidget(header);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the bar does not stop the wheel from scrolling the list.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* groups = new QVBoxLayout(body);
    groups->setContentsMargins(8, 12, 8, 12);
    groups->setSpacing(16);
    const QString titles[4] = {QStringLiteral("Clips"), QStringLiteral("Zooms"), QStringLiteral("Captions"),
                               QStringLiteral("Media")};
    const QString empties[4] = {QStringLiteral("No clips left — Ctrl+Z brings them back."),
                                QStringLiteral("No zooms yet — use the zoom tool above."),
                                QStringLiteral("No captions yet — add them in Finish."), QString()};
    for (int i = 0; i < 4; ++i) {
        Group& g = groups_[i];
        // Captions and media are plain lists. Clips and zooms have a selection and can be removed
        // from here, so only those two hand the focus on when a row goes.
        g.list = i >= 2;
        g.keepsFocus = i < 2;
        g.box = new QWidget(body);
        auto* box = new QVBoxLayout(g.box);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(2);
        auto* title = new ThemedLabel(
            titles[i].toUpper(), groupTitleFont(), [](const Tokens& t) { return withOpacity(t.muted, 0.6); }, g.box);
        // Keeps the normal spelling for screen readers, while the label shows capitals.
        title->setAccessibleName(titles[i]);
        title->setContentsMargins(8, 0, 8, 4);
        box->addWidget(title);
        g.rows = new QVBoxLayout;
        g.rows->setContentsMargins(0, 0, 0, 0);
        g.rows->setSpacing(2);
        box->addLayout(g.rows);
        // Media has no such text; refresh() hides its whole box when it has no rows.
        if (!empties[i].isEmpty()) {
            g.empty = new ThemedLabel(
                empties[i], DesignFonts::manrope(10, QFont::Normal),
                [](const Tokens& t) { return withOpacity(t.muted, 0.5); }, g.box);
            g.empty->setWrapping(true);
            g.empty->setContentsMargins(8, 0, 8, 0);
            box->addWidget(g.empty);
        }
        groups->addWidget(g.box);
    }
    groups->addStretch(1);
    scroll_->setWidget(body);
    // Has to follow setWidget(), which turns the background filling on; otherwise the body would
    // cover the card colour painted by the panel.
    body->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);
    // Added to the column, not to the scrolled body, so it stays at the foot however long the
    // groups grow.
    column->addWidget(new RecordingInfoCard(store_, this));

    for (auto signal :
         {&EditorStore::settingsChanged, &EditorStore::selectedSegmentChanged, &EditorStore::selectedMarkerIDChanged})
        connect(&store_, signal, this, [this] { refresh(); });
    refresh();
}

QString StudioLayersPanel::lengthText() const { return length_->text(); }

void StudioLayersPanel::fill(Group& group, std::vector<Entry> entries) {
    // Rows are kept by their layer's id, so a change in a group leaves the
    // other rows (and a focus on one of them) alone.
    std::vector<LayerRow*> old = std::move(group.items);
    // handOnFocus() needs the full original order, while old loses the rows that stay in the loop
    // below.
    const std::vector<LayerRow*> before = old;
    group.items.clear();
    for (Entry& e : entries) {
        // Slots already taken are null and are skipped, so two entries with the same id still get
        // a row each.
        const auto it =
            std::find_if(old.begin(), old.end(), [&](LayerRow* r) { return r && r->look().id == e.look.id; });
        LayerRow* row = nullptr;
        if (it != old.end()) {
            row = *it;
            *it = nullptr;
            row->setLook(std::move(e.look));
            // The action is replaced even when the look is unchanged, since it carries copies of
            // the layer's times, which may have moved.
            row->setAction(std::move(e.action));
        } else {
            row = new LayerRow(std::move(e.look), std::move(e.action), group.box);
            if (group.list) row->setListItem();
            ++made_;
        }
        // Entries without a removal pass an empty function, which also clears one left on a reused
        // row.
        row->setRemoval(std::move(e.remove));
        const int at = int(group.items.size());
        // Rows before `at` are already in place. With A, B, C and A going, B moves to 0 and C to
        // 1, which pushes A to the end, where it is deleted. A new row has index -1 and so is
        // always inserted; a row already in place is not touched.
        if (group.rows->indexOf(row) != at) {
            group.rows->removeWidget(row);
            group.rows->insertWidget(at, row);
        }
        group.items.push_back(row);
    }
    if (group.keepsFocus) handOnFocus(before, old);
    // Slots of reused rows are null, and deleting null does nothing. Deleting a widget also takes
    // it out of its layout.
    for (LayerRow* row : old) delete row;
    if (group.empty) group.empty->setVisible(group.items.empty());
}

void StudioLayersPanel::handOnFocus(const std::vector<LayerRow*>& before, const std::vector<LayerRow*>& going) {
    // `going` is `before` with the rows that stay set to null.
    QWidget* focus = QApplication::focusWidget();
    const auto at = std::find(before.begin(), before.end(), focus);
    // Nothing to do when the focus is outside this group or on a row that stays.
    if (at == before.end() || !going[size_t(at - before.begin())]) return;
    const auto i = std::ptrdiff_t(at - before.begin());
    LayerRow* neighbour = nullptr;
    // Looks for the nearest staying row below, then above. With three clips and the focus on the
    // second, deleting it passes the focus to the third; deleting the last one passes it to the
    // second. If no row stays, the neighbour is null.
    for (auto j = i + 1; !neighbour && j < std::ptrdiff_t(before.size()); ++j)
        if (!going[size_t(j)]) neighbour = before[size_t(j)];
    for (auto j = i - 1; !neighbour && j >= 0; --j)
        if (!going[size_t(j)]) neighbour = before[size_t(j)];
    // Before the row goes: the rescue would land on a button past the group.
    KeyboardFocus::passFocus(focus, neighbour);
}

// Describes all four groups afresh on each call instead of tracking what changed; fill() keeps
// that cheap by reusing rows.
void StudioLayersPanel::refresh() {
    EditorStore* s = &store_;
    const EditorSettings& settings = store_.settings();
    length_->setText(clockText(LayerTexts::outputLength(store_.clock())));

    std::vector<Entry> clips;
    int n = 0;
    for (const auto& c : store_.segments()) {
        // Removed clips are skipped before the number is taken, so the names have no gaps: if the
        // second of three is removed, the third becomes "Clip 2". Its id is unchanged, so it keeps
        // its row.
        if (c.removed) continue;
        const bool selected = store_.selectedSegment() && sameClip(*store_.selectedSegment(), c);
        clips.push_back({{QString::fromStdString(c.id()), QStringLiteral("film"), QStringLiteral("Clip %1").arg(++n),
                          clockText(c.end - c.start), selected},
                         [s, c] { s->selectSegment(c); },
                         [s, c] { s->deleteSegment(c); }});
    }
    fill(groups_[0], std::move(clips));

    std::vector<Entry> zooms;
    n = 0;
    for (const auto& m : settings.zoomMarkers) {
        zooms.push_back({{QString::fromStdString(m.id), QStringLiteral("plus.magnifyingglass"),
                          QStringLiteral("Zoom %1").arg(++n), clockText(m.time), store_.selectedMarkerID() == m.id},
                         [s, id = m.id, time = m.time] {
                             // A changed selection refreshes the panel and replaces this row's
                             // action in the middle of these calls; the copy that StudioButton
                             // runs keeps id and time alive until the last one.
                             s->setSelectedMarkerID(id);
                             s->setSelectedSegment(std::nullopt);
                             s->setTool(EditorTool::zoom);
                             // Lands shortly after the marker's start: a zoom at 3.0 seeks to 3.2.
                             s->seek(time + 0.2);
                         },
                         [s, id = m.id] { s->removeMarker(id); }});
    }
    fill(groups_[1], std::move(zooms));

    std::vector<Entry> captions;
    for (const auto& c : settings.captions) {
        const QString text = c.text.empty() ? QStringLiteral("Caption") : QString::fromStdString(c.text);
        // No removal is given and the row is never selected, in line with the group being a plain
        // list.
        captions.push_back(
            {{QString::fromStdString(c.id), QStringLiteral("captions.bubble"), text, clockText(c.startTime), false},
             [s, t = c.startTime] {
                 s->setTool(EditorTool::captions);
                 s->seek(t);
             }});
    }
    fill(groups_[2], std::move(captions));

    std::vector<Entry> media;
    if (store_.hasWebcamVideo()) {
        // A recorded webcam that is switched off keeps its row, shown as "Off" with the other
        // symbol; the fixed id means switching only changes the look.
        const bool on = settings.webcamEnabled;
        media.push_back({{QStringLiteral("webcam"), on ? QStringLiteral("video") : QStringLiteral("video.slash"),
                          QStringLiteral("Webcam"), on ? QStringLiteral("On") : QStringLiteral("Off"), false},
                         [s] { s->setTool(EditorTool::webcam); }});
    }
    if (settings.musicTrack != MusicTrack::none) {
        media.push_back({{QStringLiteral("music"), QStringLiteral("music.note"),
                          QString::fromUtf8(std::string(name(settings.musicTrack)).c_str()),
                          LayerTexts::volumeText(settings.musicVolume), false},
                         [s] { s->setTool(EditorTool::music); }});
    }
    fill(groups_[3], std::move(media));
    // Needs the new rows, so it comes after fill().
    groups_[3].box->setVisible(!groups_[3].items.empty());
}

void StudioLayersPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Tokens& t = Tokens::studioPalette();
    p.fillRect(rect(), t.card);
    // The header's hairline stops one point short of the right edge, where the column's own line
    // runs; both are translucent and would show darker where they overlap.
    p.fillRect(QRectF(0, 39, width() - 1, 1), withOpacity(t.line, 0.4));
    p.fillRect(QRectF(width() - 1, 0, 1, height()), withOpacity(t.line, 0.6));
}

}  // namespace vantrel
