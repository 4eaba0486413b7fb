#pragma once
// A column of rows, one per id, for lists that can grow long (captions,
// overlays, saved looks). Rows are kept by id: when the ids change, a row
// whose id stays is the same widget, moved and brought up to date in place,
// so a field being typed in keeps its focus and its cursor; only rows of new
// ids are made and rows of gone ids removed. Rows are made only once they
// come near the visible part of the enclosing scroll area (all at once when
// there is none): those in sight at once, those a scroll would reach next on
// the following turn of the event loop; until then an estimated height stands
// in for them.
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QAbstractScrollArea;

namespace vantrel {

class KeyedRowList : public QWidget {
    Q_OBJECT
public:
    struct Rows {
        // Makes the row of an id, showing the id's current state.
        std::function<QWidget*(const std::string& id)> make;
        // Brings a made row up to date; may be empty when rows follow the
        // store themselves.
        std::function<void(QWidget* row, const std::string& id)> update;
        // The height counted for a row not made yet.
        int estimatedHeight = 40;
    };

    explicit KeyedRowList(Rows rows, int spacing = 8, QWidget* parent = nullptr);

    // The ids in display order. Ids should be unique; a repeated id gets a
    // row per occurrence, matched in order.
    void setIds(std::vector<std::string> ids);
    std::vector<std::string> ids() const;
    // Calls `update` on every made row.
    void refresh();

    // The made row of an id, or null (not made yet, or no such id).
    QWidget* row(const std::string& id) const;
    // Makes the row of an id if needed and scrolls it into view; null for an unknown id.
    QWidget* reveal(const std::string& id);
    int madeCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Entry {
        std::string id;
        QPointer<QWidget> row;
        int top = 0, height = 0;
    };
    int rowHeight(const Entry& e, int width) const;
    int totalHeight(int width) const;
    void relayout();
    void makeNearViewport();
    // Makes the rows of the span that are not made yet.
    void makeRows(bool ahead);
    QWidget* make(Entry& e);
    void watchScrollArea();
    // The span (top, bottom) of the rows that show now, or with `ahead` also
    // of those a scroll would reach next.
    std::pair<int, int> band(bool ahead) const;

    Rows rows_;
    int spacing_;
    std::vector<Entry> entries_;
    QPointer<QAbstractScrollArea> area_;
    int lastTotal_ = -1;
    bool busy_ = false;
    bool aheadPending_ = false;
};

}  // namespace vantrel
