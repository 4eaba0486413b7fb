/*
 * Keeps a grid of cards in step with the library's list of sessions. The library's change signal
 * runs rebuild(), which matches sessions to existing cards by folder, hands the grid the ordered
 * result and picks between the placeholder and the scrolling grid. The grid works out its columns
 * from its own width, places the cards by hand and sets its own minimum height, on which scrolling
 * relies. The refresh button only asks the library to reload, so the cards change once the library
 * reports a change.
 */
#include "Home/RecordingsColumn.h"

#include "Design/DesignFonts.h"
#include "Design/Shapes.h"
#include "Design/Tokens.h"
#include "Design/VBtn.h"
#include "Design/VChip.h"
#include "Home/BrandMark.h"
#include "Home/RecordingCard.h"
#include "Design/ThemedLabel.h"
#include "Library/Library.h"
#include "Platform/Desktop/Desktop.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace vantrel {

namespace {

constexpr int kMinColumn = 220;
constexpr int kGap = 20;
// Room for the first column's lift, and the padding the grid keeps at its
// trailing side and bottom.
constexpr int kLead = int(RecordingCard::liftRoom), kTrail = 6, kBottom = 8;

// "Your recordings show up here", on a dashed outline filling the column.
class Placeholder : public QWidget {
public:
    Placeholder() {
        repaintOnThemeChange(this);
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(kLead, 0, 0, 0);
        v->setSpacing(10);
        v->addStretch(1);
        v->addWidget(new BrandMark(44), 0, Qt::AlignHCenter);
        v->addWidget(new ThemedLabel(QStringLiteral("Your recordings show up here"),
                                     DesignFonts::manrope(15, QFont::Black), [](const Tokens& t) { return t.ink; }),
                     0, Qt::AlignHCenter);
        auto* body = new ThemedLabel(
            QStringLiteral("Hit Start recording — when you stop, the editor opens with auto-zooms already placed."),
            DesignFonts::manrope(12, QFont::Normal), [](const Tokens& t) { return t.muted; });
        body->setWrapping(true, 320);
        body->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        v->addWidget(body, 0, Qt::AlignHCenter);
        v->addStretch(1);
    }

protected:
    // The left edge is moved in by kLead, so the outline lines up with the body of a card in the
    // first column and not with its lift room.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens t = tokensFor(this);
        QPen pen(withOpacity(t.ink, 0.4), 1);
        // Dash lengths count in pen widths; at width 1 that is 5 points drawn and 4 left open.
        pen.setDashPattern({5, 4});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(continuousRoundedRect(strokeInset(QRectF(rect()).adjusted(kLead, 0, 0, 0), 1), 6));
    }
};

}  // namespace

RecordingGrid::RecordingGrid(QWidget* parent) : QWidget(parent) {}

// n columns need n * 220 + (n - 1) * 20, so one gap is added to the room before dividing by 240.
// At width 500 the usable room is 490, and 510 / 240 gives 2. The floor of one column also keeps
// place() from dividing by zero.
int RecordingGrid::columnsFor(int width) {
    const int usable = width - kLead - kTrail;
    return std::max(1, (usable + kGap) / (kMinColumn + kGap));
}

// The vector's order is the reading order, left to right and then down. The old pointers are
// dropped without deleting their cards; that is up to the caller.
void RecordingGrid::setCards(std::vector<RecordingCard*> cards) {
    cards_ = std::move(cards);
    place();
}

void RecordingGrid::resizeEvent(QResizeEvent*) { place(); }

void RecordingGrid::place() {
    columns_ = columnsFor(width());
    const double usable = width() - kLead - kTrail;
    // Shares the leftover room among the columns: at width 500, (490 - 20) / 2 = 235 each. The
    // floor of 1 keeps the size positive while the widget is narrower than its margins.
    const double cell = std::max(1.0, (usable - kGap * (columns_ - 1)) / columns_);
    // heightFor takes and returns sizes with the lift room included, so kLead is added to the
    // width and taken off the height again.
    const int cardH = RecordingCard::heightFor(int(cell) + kLead) - kLead;
    int y = kLead, bottom = kLead;
    for (size_t i = 0; i < cards_.size(); ++i) {
        const int col = int(i) % columns_, row = int(i) / columns_;
        // Multiplies the unrounded cell width and rounds last, so fractions don't add up along a
        // row.
        const int x = kLead + int(std::round(col * (cell + kGap)));
        y = kLead + row * (cardH + kGap);
        // Each card's widget also covers the room above and left of it for its lift.
        cards_[i]->setGeometry(x - kLead, y - kLead, int(cell) + kLead, cardH + kLead);
        // A child created after its parent became visible stays hidden until it is shown.
        cards_[i]->show();
        bottom = y + cardH;
    }
    const int needed = cards_.empty() ? 0 : bottom + kBottom;
    // The scroll area fits the grid to its viewport but not below this minimum, which is what lets
    // a long list scroll. As place() runs from resizeEvent, an unchanged height is left alone.
    if (minimumHeight() != needed) setMinimumHeight(needed);
}

RecordingsColumn::RecordingsColumn(Library& library, QWidget* parent) : QWidget(parent), library_(library) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    // In line with the cards, which keep room at their left for the lift.
    header->setContentsMargins(kLead, 0, 0, 0);
    header->setSpacing(8);
    header->addWidget(new VLabel(QStringLiteral("Recordings"), 11));
    count_ = new VChip(ChipStyle{QStringLiteral("0"), {}, {}, true, 22});
    header->addWidget(count_);
    header->addStretch(1);
    refresh_ = new VBtn({.systemImage = QStringLiteral("arrow.clockwise"),
                         .variant = VButtonVariant::white,
                         .size = VButtonSize::xs,
                         .help = QStringLiteral("Refresh")},
                        [this] { library_.reload(); });
    refresh_->setAccessibleName(QStringLiteral("Refresh"));
    folder_ = new VBtn({.systemImage = QStringLiteral("folder"),
                        .variant = VButtonVariant::white,
                        .size = VButtonSize::xs,
                        .help = QStringLiteral("Show the recordings folder")},
                       [] {
                           const auto& root = Session::root();
                           std::error_code ec;  // a folder that cannot be made is still asked for
                           std::filesystem::create_directories(root, ec);
                           Desktop::openFolder(QString::fromStdString(root.string()));
                       });
    folder_->setAccessibleName(QStringLiteral("Show the recordings folder"));
    header->addWidget(refresh_);
    header->addWidget(folder_);
    column->addLayout(header);

    auto* body = new QWidget;
    stack_ = new QStackedLayout(body);
    placeholder_ = new Placeholder;
    stack_->addWidget(placeholder_);
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no bar to come and go, the viewport's width doesn't depend on the grid's height, so a
    // longer list can't alter the number of columns.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    grid_ = new RecordingGrid;
    grid_->setAutoFillBackground(false);
    scroll_->setWidget(grid_);
    stack_->addWidget(scroll_);
    column->addWidget(body, 1);

    connect(&library_, &Library::sessionsChanged, this, &RecordingsColumn::rebuild);
    // The signal tells only of later changes, so the list the library already holds is shown here,
    // once the chip, stack and grid exist.
    rebuild();
}

bool RecordingsColumn::showsPlaceholder() const { return stack_->currentWidget() == placeholder_; }

QString RecordingsColumn::countText() const { return count_->chipStyle().text; }

// Also runs when only the library's notes changed, since that sends the same signal; setSession is
// therefore called on kept cards even if their session is the same.
void RecordingsColumn::rebuild() {
    const auto& sessions = library_.sessions();
    ChipStyle s = count_->chipStyle();
    s.text = QString::number(sessions.size());
    count_->setStyle(s);
    count_->setAccessibleName(
        Accessible::countText(qint64(sessions.size()), QStringLiteral("recording"), QStringLiteral("recordings")));

    // Cards are kept per folder, so a card that already has its picture keeps it.
    std::map<std::string, RecordingCard*> kept;
    std::vector<RecordingCard*> cards;
    cards.reserve(sessions.size());
    for (const Session& session : sessions) {
        RecordingCard* card;
        if (auto it = cardsByFolder_.find(session.id()); it != cardsByFolder_.end()) {
            card = it->second;
            // Taking each reused card out of the old map leaves only the cards whose recording is
            // gone.
            cardsByFolder_.erase(it);
            card->setSession(session);
        } else {
            card = new RecordingCard(session, library_, grid_);
        }
        kept[session.id()] = card;
        cards.push_back(card);
    }
    // The grid still lists these cards until setCards below, so their deletion waits for the event
    // loop.
    for (auto& [folder, card] : cardsByFolder_) card->deleteLater();
    cardsByFolder_ = std::move(kept);
    grid_->setCards(std::move(cards));
    stack_->setCurrentWidget(sessions.empty() ? placeholder_ : static_cast<QWidget*>(scroll_));
}

}  // namespace vantrel
