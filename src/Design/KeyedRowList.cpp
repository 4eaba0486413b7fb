#include "Design/KeyedRowList.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <limits>
#include <map>

namespace vantrel {

namespace {
// Rows are made this many viewport heights above and below what is visible,
// so a scroll of a screen or so never shows an empty gap.
constexpr int kAhead = 1;
// Without a viewport to go by (not shown yet), the rows down to at most this height.
constexpr int kFirstScreen = 800;
}  // namespace

KeyedRowList::KeyedRowList(Rows rows, int spacing, QWidget* parent)
    : QWidget(parent), rows_(std::move(rows)), spacing_(spacing) {
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

void KeyedRowList::setIds(std::vector<std::string> ids) {
    // The rows of the ids that stay, in order of occurrence.
    std::map<std::string, std::vector<Entry>> old;
    for (Entry& e : entries_) old[e.id].push_back(std::move(e));
    std::map<std::string, size_t> used;
    std::vector<Entry> next;
    next.reserve(ids.size());
    for (std::string& id : ids) {
        auto it = old.find(id);
        size_t& n = used[id];
        if (it != old.end() && n < it->second.size()) {
            next.push_back(std::move(it->second[n]));
        } else {
            Entry e;
            e.id = std::move(id);
            next.push_back(std::move(e));
        }
        ++n;
    }
    for (auto& [id, list] : old) {
        const size_t keep = used.count(id) ? used[id] : 0;
        for (size_t i = keep; i < list.size(); ++i)
            if (list[i].row) delete list[i].row.data();
    }
    entries_ = std::move(next);
    if (rows_.update)
        for (Entry& e : entries_)
            if (e.row) rows_.update(e.row, e.id);
    relayout();
    makeNearViewport();
}

std::vector<std::string> KeyedRowList::ids() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.id);
    return out;
}

void KeyedRowList::refresh() {
    if (!rows_.update) return;
    for (Entry& e : entries_)
        if (e.row) rows_.update(e.row, e.id);
}

QWidget* KeyedRowList::row(const std::string& id) const {
    for (const Entry& e : entries_)
        if (e.id == id) return e.row;
    return nullptr;
}

QWidget* KeyedRowList::reveal(const std::string& id) {
    for (Entry& e : entries_) {
        if (e.id != id) continue;
        QWidget* w = make(e);
        relayout();
        if (auto* scroll = qobject_cast<QScrollArea*>(area_.data())) scroll->ensureWidgetVisible(w, 0, 0);
        makeNearViewport();
        return w;
    }
    return nullptr;
}

int KeyedRowList::madeCount() const {
    return int(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return bool(e.row); }));
}

int KeyedRowList::rowHeight(const Entry& e, int width) const {
    if (!e.row) return rows_.estimatedHeight;
    const int h = e.row->hasHeightForWidth() ? e.row->heightForWidth(width) : e.row->sizeHint().height();
    return std::clamp(h, e.row->minimumHeight(), std::max(e.row->minimumHeight(), e.row->maximumHeight()));
}

int KeyedRowList::totalHeight(int width) const {
    int y = 0;
    for (const Entry& e : entries_) y += rowHeight(e, width) + spacing_;
    return entries_.empty() ? 0 : y - spacing_;
}

int KeyedRowList::heightForWidth(int width) const { return totalHeight(width); }

QSize KeyedRowList::sizeHint() const {
    int w = 0;
    for (const Entry& e : entries_)
        if (e.row) w = std::max(w, e.row->sizeHint().width());
    return QSize(w, totalHeight(width() > 0 ? width() : w));
}

QSize KeyedRowList::minimumSizeHint() const { return QSize(0, 0); }

QWidget* KeyedRowList::make(Entry& e) {
    if (e.row) return e.row;
    QWidget* w = rows_.make ? rows_.make(e.id) : nullptr;
    if (!w) w = new QWidget;
    w->setParent(this);
    e.row = w;
    w->show();
    return w;
}

void KeyedRowList::relayout() {
    const int w = width();
    int y = 0;
    for (Entry& e : entries_) {
        e.top = y;
        e.height = rowHeight(e, w);
        if (e.row) e.row->setGeometry(0, y, w, e.height);
        y += e.height + spacing_;
    }
    const int total = entries_.empty() ? 0 : y - spacing_;
    if (total != lastTotal_) {
        lastTotal_ = total;
        updateGeometry();
    }
}

std::pair<int, int> KeyedRowList::band(bool ahead) const {
    if (!area_) return {0, std::numeric_limits<int>::max()};  // no scrolling: every row shows
    QWidget* vp = area_->viewport();
    if (!vp->isVisible() || vp->height() <= 0) {
        // Not shown yet: the first screen, no taller than the area can be or means to be.
        if (ahead) return {0, kFirstScreen};
        const int tall = area_->maximumHeight() < QWIDGETSIZE_MAX ? area_->maximumHeight() : area_->sizeHint().height();
        return {0, std::clamp(tall, 1, kFirstScreen)};
    }
    const QRect r(mapFrom(vp, QPoint(0, 0)), vp->size());
    const int margin = ahead ? kAhead * r.height() : 0;
    return {r.top() - margin, r.bottom() + margin};
}

void KeyedRowList::makeRows(bool ahead) {
    // Making rows changes heights, which moves the rows below: repeat until
    // nothing in the span is left to make.
    for (int pass = 0; pass < 8; ++pass) {
        const auto [lo, hi] = band(ahead);
        bool made = false;
        for (Entry& e : entries_) {
            if (e.row || e.top + e.height < lo || e.top > hi) continue;
            make(e);
            made = true;
        }
        if (!made) break;
        relayout();
    }
}

void KeyedRowList::makeNearViewport() {
    if (busy_) return;
    busy_ = true;
    makeRows(false);
    busy_ = false;
    // The rows a scroll would reach next are made once what shows now has
    // had its turn, so a long list opens as fast as a short one. Without a
    // scroll area every row is made already.
    if (!area_ || aheadPending_) return;
    aheadPending_ = true;
    QTimer::singleShot(0, this, [this] {
        aheadPending_ = false;
        if (busy_) return;
        busy_ = true;
        makeRows(true);
        busy_ = false;
    });
}

void KeyedRowList::watchScrollArea() {
    QAbstractScrollArea* found = nullptr;
    for (QWidget* w = parentWidget(); w && !found; w = w->parentWidget()) found = qobject_cast<QAbstractScrollArea*>(w);
    if (found == area_) return;
    if (area_) {
        area_->viewport()->removeEventFilter(this);
        disconnect(area_->verticalScrollBar(), nullptr, this, nullptr);
    }
    area_ = found;
    if (!area_) return;
    area_->viewport()->installEventFilter(this);
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeNearViewport(); });
}

bool KeyedRowList::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::LayoutRequest:  // a row's size changed
            relayout();
            makeNearViewport();
            break;
        case QEvent::ParentChange:
        case QEvent::Show:
            watchScrollArea();
            makeNearViewport();
            break;
        default: break;
    }
    return QWidget::event(e);
}

void KeyedRowList::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
    makeNearViewport();
}

bool KeyedRowList::eventFilter(QObject* watched, QEvent* e) {
    if (area_ && watched == area_->viewport() && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
        makeNearViewport();
    return QWidget::eventFilter(watched, e);
}

}  // namespace vantrel
