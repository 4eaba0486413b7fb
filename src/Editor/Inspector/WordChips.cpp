/*
 * Draws the transcript as wrapped chips and turns clicks, keys and accessibility presses into word
 * selections in the store. Words, selection and cuts stay in the store; kept here is what is
 * derived from them, such as widths, line placement and the current word, plus the focused index.
 * followWords() rebuilds this when the word list changes and must have run before a chip is
 * measured. Painting, hit testing, tooltips and keys all take their geometry from placed(), so
 * they agree on where a chip is.
 */
#include "Editor/Inspector/WordChips.h"

#include "Design/DesignFonts.h"
#include "Design/Flow.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/Tokens.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/PanelText.h"
#include "Editor/Inspector/WordWidths.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cmath>

namespace vantrel {

WordChips::WordChips(EditorStore& store, QWidget* parent) : QWidget(parent), store_(&store) {
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The height depends on how the chips wrap, so layouts have to ask for it by width.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    repaintOnThemeChange(this);
    KeyboardFocus::attach(
        this,
        [this] {
            const QRectF r = chipRect(focus_);
            return r.isEmpty() ? QPainterPath() : continuousRoundedRect(r, 4);
        },
        KeyboardFocus::Keys::arrows);
    connect(&store, &EditorStore::transcriptWordsChanged, this, [this] { followWords(); });
    connect(&store, &EditorStore::currentTimeChanged, this, [this] { followTime(); });
    // Neither the selection nor a cut changes a chip's size, so a repaint will do and the
    // placement stays valid.
    connect(&store, &EditorStore::transcriptSelectionChanged, this, [this] { update(); });
    connect(&store, &EditorStore::settingsChanged, this, [this] { update(); });
    followWords();
}

QFont WordChips::regularFont() { return DesignFonts::manrope(12.5, QFont::Medium); }
QFont WordChips::boldFont() { return DesignFonts::manrope(12.5, QFont::Bold); }

// A binary search, so the words must be sorted by start. It takes the last word that starts no
// later than time + leadIn and tests only that one against its end + tail. With a leadIn of, say,
// 0.05, a word starting at 2.00 counts as current from 1.95. In a longer pause no word is current.
std::optional<int> WordChips::currentWord(const std::vector<CaptionWord>& words, double time) {
    const auto after = std::upper_bound(words.begin(), words.end(), time + leadIn,
                                        [](double t, const CaptionWord& w) { return t < w.start; });
    if (after == words.begin()) return std::nullopt;
    const auto candidate = std::prev(after);
    // Written as a negated "less than" so that a NaN time gives no word.
    if (!(time < candidate->end + tail)) return std::nullopt;
    return int(candidate - words.begin());
}

QString WordChips::helpText(const CaptionWord& word, bool cut) {
    if (cut) return QStringLiteral("Cut \u00b7 select and Restore to put it back");
    return PanelText::fixed(word.start, 2) + QLatin1Char('s');
}

void WordChips::followWords() {
    if (!store_) return;
    const auto& words = store_->transcriptWords();
    // Both weights are measured because a word turns bold while it is current, and the layout
    // takes no account of which word that is.
    widths_ = WordWidths::of(words, regularFont(), boldFont());
    chipHeight_ =
        std::ceil(std::max(QFontMetricsF(regularFont()).height(), QFontMetricsF(boldFont()).height())) + 2 * padY;
    // Both placements are recognised by width alone, so after a change of words they would still
    // pass for valid if they were not dropped here.
    placement_ = {};
    measured_ = {};
    current_ = currentWord(words, store_->currentTime());
    // Keeps the focus inside a shorter list; an empty list gives 0, for which chipRect() returns
    // an empty rectangle.
    focus_ = std::clamp(focus_, 0, std::max(0, int(words.size()) - 1));
    // A press that began on the old words must not select a new one on release.
    pressed_ = -1;
    updateGeometry();
    update();
}

void WordChips::followTime() {
    if (!store_) return;
    const auto now = currentWord(store_->transcriptWords(), store_->currentTime());
    // Ticks within one word end here, so playback repaints only the chips that lose or gain the
    // highlight.
    if (now == current_) return;
    const auto before = current_;
    current_ = now;
    if (before) updateChip(*before);
    if (now) updateChip(*now);
}

// Checks nothing: widths_ must be set and the index valid. A word 30.2 wide gets a chip of 31 plus
// padX on both sides.
QSizeF WordChips::chipSize(int index) const { return {std::ceil((*widths_)[size_t(index)]) + 2 * padX, chipHeight_}; }

// Two placements are cached: placement_ for the widget's own width and measured_ for another width
// a layout asked about, so trial measurements do not throw away the one used for painting. The
// reference points into a cache that later calls refill, so do not keep it across a call with
// another width, a resize or new words.
const WordChips::Placement& WordChips::placed(int width) const {
    if (placement_.width == width) return placement_;
    if (measured_.width == width) return measured_;
    Placement& p = width == this->width() ? placement_ : measured_;
    p = {};
    p.width = width;
    const size_t n = widths_ ? widths_->size() : 0;
    std::vector<QSizeF> sizes;
    sizes.reserve(n);
    for (size_t i = 0; i < n; ++i) sizes.push_back(chipSize(int(i)));
    const Flow::Rules rules{spacing, lineSpacing, openWidth};
    Flow::Placement flow = Flow::arrange(sizes, width > 0 ? std::optional<double>(width) : std::nullopt, rules);
    p.origins = std::move(flow.origins);
    for (size_t i = 0; i < p.origins.size(); ++i) {
        p.origins[i].ry() += margin;
        // Notes the first chip of each line: with chips 0 to 4 on one line and 5 to 8 on the next,
        // lineStarts is {0, 5}. The chips are equally high, so those on one line share the same y.
        if (i == 0 || p.origins[i].y() != p.origins[i - 1].y()) p.lineStarts.push_back(int(i));
    }
    p.height = flow.size.height() + 2 * margin;
    return p;
}

QRectF WordChips::chipRect(int index) const {
    const Placement& p = placed(width());
    // An index out of range gives an empty rectangle rather than an error; the focus ring relies
    // on this when there are no words.
    if (index < 0 || index >= int(p.origins.size())) return {};
    return {p.origins[size_t(index)], chipSize(index)};
}

// Gives -1 for the gaps between chips, the margins and the space after a line's end: the two
// searches yield one candidate, and the final contains() decides.
int WordChips::wordAt(QPointF point) const {
    const Placement& p = placed(width());
    if (p.lineStarts.empty()) return -1;
    // The last line starting above the point, then the last chip of that
    // line starting left of it.
    auto line = std::upper_bound(p.lineStarts.begin(), p.lineStarts.end(), point.y(),
                                 [&](double y, int first) { return y < p.origins[size_t(first)].y(); });
    if (line == p.lineStarts.begin()) return -1;
    --line;
    const int first = *line;
    // One past the line's last chip: 9 chips with lineStarts {0, 5} give the ranges 0 to 5 and 5
    // to 9.
    const int end = std::next(line) == p.lineStarts.end() ? int(p.origins.size()) : *std::next(line);
    auto it = std::upper_bound(p.origins.begin() + first, p.origins.begin() + end, point.x(),
                               [](double x, const QPointF& o) { return x < o.x(); });
    if (it == p.origins.begin() + first) return -1;
    const int index = int(std::prev(it) - p.origins.begin());
    return chipRect(index).contains(point) ? index : -1;
}

int WordChips::heightForWidth(int width) const { return int(std::ceil(placed(width).height)); }

QSize WordChips::sizeHint() const {
    const int w = width() > 0 ? width() : int(openWidth);
    return {int(openWidth), heightForWidth(w)};
}

QSize WordChips::minimumSizeHint() const { return {0, 0}; }

void WordChips::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (placement_.width != width()) {
        // A layout that has just measured this width left the result in measured_; swapping takes
        // it over and keeps the old width's placement for a way back.
        if (measured_.width == width()) std::swap(placement_, measured_);
        else placement_ = {};
    }
}

// The extra pixel on each side covers the soft edge of the antialiased shape.
void WordChips::updateChip(int index) { update(chipRect(index).toAlignedRect().adjusted(-1, -1, 1, 1)); }

void WordChips::paintEvent(QPaintEvent* e) {
    if (!store_) return;
    const auto& words = store_->transcriptWords();
    const Placement& p = placed(width());
    // Words and origins are read with the same index below, so nothing is drawn while their counts
    // differ.
    if (p.lineStarts.empty() || words.size() != p.origins.size()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokensFor(this);
    const auto selection = store_->transcriptSelection();
    const QFont regular = regularFont(), bold = boldFont();
    const QFontMetricsF regularMetrics(regular), boldMetrics(bold);
    const QRectF area(e->rect());

    // The lines that reach into the area, and on them the chips that do.
    auto line = std::upper_bound(p.lineStarts.begin(), p.lineStarts.end(), area.top() - chipHeight_,
                                 [&](double y, int first) { return y < p.origins[size_t(first)].y(); });
    if (line != p.lineStarts.begin()) --line;
    for (int i = *line; i < int(words.size()); ++i) {
        const QRectF r = chipRect(i);
        // Tops never decrease along the list, so the first chip below the area ends the work.
        if (r.top() > area.bottom()) break;
        if (!r.intersects(area)) continue;
        const bool selected = selection && selection->first <= i && i <= selection->second;
        const bool current = current_ == i;
        const bool cut = store_->wordIsCut(i);
        if (selected || current) {
            painter.setPen(Qt::NoPen);
            // Selected wins over current for the fill, and over cut for the text colour; the
            // strike line is drawn either way.
            painter.setBrush(selected ? t.accent : t.accentSoft);
            painter.drawPath(continuousRoundedRect(r, 4));
        }
        const QFontMetricsF& fm = current ? boldMetrics : regularMetrics;
        const QString text = QString::fromStdString(words[size_t(i)].text);
        const double textWidth = fm.horizontalAdvance(text);
        // Centred by the width in the font used now, so the word stays in the middle when it turns
        // bold.
        const double x = r.left() + (r.width() - textWidth) / 2;
        const double baseline = r.top() + padY + fm.ascent();
        painter.setFont(current ? bold : regular);
        painter.setPen(selected ? t.onAccent : cut ? t.muted : t.ink);
        painter.drawText(QPointF(x, baseline), text);
        if (cut) {
            // The strike-out position is measured upwards from the baseline, while y grows
            // downwards.
            const double y = baseline - fm.strikeOutPos();
            painter.setPen(QPen(t.danger, std::max(1.0, fm.lineWidth())));
            painter.drawLine(QPointF(x, y), QPointF(x + textWidth, y));
        }
    }
}

void WordChips::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    // Only remembers the word; selecting waits for the release, so sliding off the chip calls it
    // off.
    pressed_ = wordAt(e->position());
    e->accept();
}

void WordChips::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    const int index = wordAt(e->position());
    // Cleared before the early returns, so one press can serve one release only.
    const int pressed = std::exchange(pressed_, -1);
    if (index < 0 || index != pressed || !store_) return;
    moveFocus(index);
    // The Shift of this click, not of whatever the keyboard holds by now.
    store_->selectWord(index, e->modifiers().testFlag(Qt::ShiftModifier));
}

void WordChips::moveFocus(int index) {
    if (!widths_ || widths_->empty()) return;
    // Left on the first word asks for -1, becomes 0 again and ends at the next line without a
    // repaint.
    index = std::clamp(index, 0, int(widths_->size()) - 1);
    if (index == focus_) return;
    updateChip(focus_);
    focus_ = index;
    updateChip(focus_);
    if (hasFocus()) {
        const QRectF r = chipRect(focus_);
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(w);
            // Only a scroll area that holds this list in its content counts, and the nearest one
            // ends the search.
            if (!area || !area->widget() || !(area->widget() == this || area->widget()->isAncestorOf(this))) continue;
            const QPoint c = mapTo(area->widget(), r.center().toPoint());
            // The margins are half the chip plus some air, so the whole chip comes into view: one
            // 40 wide asks for 24 on each side of its middle.
            area->ensureVisible(c.x(), c.y(), int(r.width() / 2) + 4, int(r.height() / 2) + 8);
            break;
        }
        // The ring is drawn by a widget of its own, which the chip updates above do not repaint.
        if (KeyboardFocus::ringedControl() == this)
            if (QWidget* ring = KeyboardFocus::ringView()) ring->update();
    }
}

void WordChips::keyPressEvent(QKeyEvent* e) {
    const int n = widths_ ? int(widths_->size()) : 0;
    if (n == 0) return QWidget::keyPressEvent(e);
    switch (e->key()) {
        case Qt::Key_Left: moveFocus(focus_ - 1); return;
        case Qt::Key_Right: moveFocus(focus_ + 1); return;
        case Qt::Key_Home: moveFocus(0); return;
        case Qt::Key_End: moveFocus(n - 1); return;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The word on the next line up or down nearest to this one's middle.
            const QRectF r = chipRect(focus_);
            // Aims at the middle of the neighbouring line: from a chip at 40 to 60 with a
            // lineSpacing of 4, Down gives 60 + 4 + 10 = 74, the middle of 64 to 84.
            const double y = e->key() == Qt::Key_Up ? r.top() - lineSpacing - chipHeight_ / 2
                                                    : r.bottom() + lineSpacing + chipHeight_ / 2;
            if (y < 0 || y > placed(width()).height) return;
            int best = -1;
            double distance = 1e300;
            // Walks away from the focus in one direction, passes the rest of its own line,
            // compares the chips on the target line and stops at the first one beyond it. On a tie
            // the chip met first wins.
            for (int i = focus_; i >= 0 && i < n; i += e->key() == Qt::Key_Up ? -1 : 1) {
                const QRectF c = chipRect(i);
                if (c.top() > y || c.bottom() < y) {
                    if (best >= 0) break;
                    continue;
                }
                const double d = std::abs(c.center().x() - r.center().x());
                if (d < distance) distance = d, best = i;
            }
            if (best >= 0) moveFocus(best);
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (store_) store_->selectWord(focus_, e->modifiers().testFlag(Qt::ShiftModifier));
            return;
        default: break;
    }
    QWidget::keyPressEvent(e);
}

QVariant WordChips::inputMethodQuery(Qt::InputMethodQuery query) const {
    // A scroll area shows this rectangle of a focused widget rather than
    // centring the whole (possibly very tall) list.
    if (query == Qt::ImCursorRectangle) {
        const QRectF r = chipRect(focus_);
        if (!r.isEmpty()) return r.toAlignedRect();
    }
    return QWidget::inputMethodQuery(query);
}

bool WordChips::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip && store_) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int index = wordAt(help->pos());
        // Off the chips, the tip of the last word is taken down instead of lingering.
        if (index < 0) {
            QToolTip::hideText();
            e->ignore();
            return true;
        }
        // Given the chip's rectangle, Qt hides the tip once the pointer leaves that chip.
        QToolTip::showText(help->globalPos(),
                           helpText(store_->transcriptWords()[size_t(index)], store_->wordIsCut(index)), this,
                           chipRect(index).toAlignedRect());
        return true;
    }
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) updateChip(focus_);
    return QWidget::event(e);
}

int WordChips::accessiblePartCount() const { return store_ ? int(store_->transcriptWords().size()) : 0; }

AccessibleControl::Part WordChips::accessiblePart(int index) const {
    Part part;
    if (!store_ || index < 0 || index >= accessiblePartCount()) return part;
    part.role = QAccessible::ListItem;
    part.name = QString::fromStdString(store_->transcriptWords()[size_t(index)].text);
    // The strike line can only be seen, so the name has to say that the word is cut.
    if (store_->wordIsCut(index)) part.name += QStringLiteral(", cut");
    const auto selection = store_->transcriptSelection();
    part.checked = selection && selection->first <= index && index <= selection->second;
    part.rect = chipRect(index);
    return part;
}

void WordChips::pressAccessiblePart(int index) {
    // Selects as a click without Shift would, but leaves the keyboard's focused word where it is.
    if (store_ && index >= 0 && index < accessiblePartCount()) store_->selectWord(index, false);
}

}  // namespace vantrel
