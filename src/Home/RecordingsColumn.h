#pragma once
// The right-hand column of the home window: a header with the number of
// recordings, a refresh button and a button that shows the recordings folder,
// then the recordings as a grid of cards, newest first, or a dashed
// placeholder while there are none.
#include <QtWidgets/QWidget>

#include <map>
#include <string>

class QScrollArea;
class QStackedLayout;

namespace vantrel {

class Library;
class RecordingCard;
class VBtn;
class VChip;

// Lays out the cards in columns at least 220 points wide, 20 points apart.
class RecordingGrid : public QWidget {
    Q_OBJECT
public:
    explicit RecordingGrid(QWidget* parent = nullptr);
    void setCards(std::vector<RecordingCard*> cards);
    const std::vector<RecordingCard*>& cards() const { return cards_; }
    int columnCount() const { return columns_; }
    // Columns that fit into `width`.
    static int columnsFor(int width);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();
    std::vector<RecordingCard*> cards_;
    int columns_ = 1;
};

class RecordingsColumn : public QWidget {
    Q_OBJECT
public:
    explicit RecordingsColumn(Library& library, QWidget* parent = nullptr);

    // Whether the placeholder shows (no recordings).
    bool showsPlaceholder() const;
    QString countText() const;
    RecordingGrid* grid() const { return grid_; }
    VBtn* refreshButton() const { return refresh_; }
    VBtn* folderButton() const { return folder_; }

private:
    void rebuild();

    Library& library_;
    VChip* count_;
    VBtn* refresh_;
    VBtn* folder_;
    QStackedLayout* stack_;
    QWidget* placeholder_;
    QScrollArea* scroll_;
    RecordingGrid* grid_;
    std::map<std::string, RecordingCard*> cardsByFolder_;
};

}  // namespace vantrel
