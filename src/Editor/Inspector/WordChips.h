#pragma once
// The transcript's words as chips on wrapping lines, in one widget that
// paints them all: clicking a word moves the playhead there, Shift-clicking
// selects a stretch of words, cut words are struck through, and the word
// under the playhead is filled. Word widths come from a cache shared beyond
// the panel; the layout is kept per width; a playhead tick repaints only the
// chips whose highlight changed. From the keyboard, the arrows move between
// words and Return (Shift+Return) picks one as a click (Shift-click) does.
#include "Design/AccessibleControl.h"
#include "Model/TimedRecords.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class EditorStore;

class WordChips : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    static constexpr double spacing = 3, lineSpacing = 5;
    static constexpr double openWidth = 300;  // the width when none is given
    static constexpr double padX = 3, padY = 1, margin = 2;
    // How close the playhead may come before a word's start, and how long
    // after its end, for the word to count as the current one.
    static constexpr double leadIn = 0.05, tail = 0.35;

    explicit WordChips(EditorStore& store, QWidget* parent = nullptr);

    // The word under the playhead at `time`: the last word (in time order)
    // that starts no later than time + leadIn, while time < its end + tail.
    static std::optional<int> currentWord(const std::vector<CaptionWord>& words, double time);
    // "Cut · select and Restore to put it back" for a cut word, else its start ("3.25s").
    static QString helpText(const CaptionWord& word, bool cut);

    std::optional<int> current() const { return current_; }
    // A word's chip in this widget's coordinates (laid out at its width).
    QRectF chipRect(int index) const;
    // The word under a point, or -1.
    int wordAt(QPointF point) const;
    // The word the keyboard is on.
    int focusedWord() const { return focus_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The focused word, as the place a scroll area brings into view.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::List; }
    QString accessibleText() const override { return QStringLiteral("Words"); }
    bool accessiblePressable() const override { return false; }
    int accessiblePartCount() const override;
    Part accessiblePart(int index) const override;
    void pressAccessiblePart(int index) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    struct Placement {
        int width = -1;
        std::vector<QPointF> origins;
        std::vector<int> lineStarts;  // the first word of each line
        double height = 0;
    };
    void followWords();
    void followTime();
    const Placement& placed(int width) const;
    QSizeF chipSize(int index) const;
    void updateChip(int index);
    void moveFocus(int index);
    static QFont regularFont();
    static QFont boldFont();

    QPointer<EditorStore> store_;
    std::shared_ptr<const std::vector<double>> widths_;
    double chipHeight_ = 0;
    mutable Placement placement_;
    mutable Placement measured_;  // the last width asked for that is not the current one
    std::optional<int> current_;
    int pressed_ = -1;
    int focus_ = 0;
};

}  // namespace vantrel
