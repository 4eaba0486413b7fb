#pragma once
// An export from start to finish, as a modal card 420 points wide over the
// editor: its progress while it runs (with Cancel; the sheet itself holds the
// focus and reads its progress to a screen reader), the written file when it
// has finished (show it in the file manager, open it, Done), or the reason
// when it failed (Close). It mirrors the store's export state and changes
// only the running exporter's cancel flag and the store's export result.
#include "Design/AccessibleControl.h"
#include "Editor/Views/ModalCard.h"

#include <filesystem>

class QStackedLayout;

namespace vantrel {

class EditorStore;
class ThemedLabel;
class VBtn;
class VHint;

class ExportProgressBar : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    explicit ExportProgressBar(QWidget* parent = nullptr);
    void setProgress(double progress);
    double progress() const { return progress_; }
    // The fill's width on a track `trackWidth` wide: at least an 8-point sliver.
    static double fillWidth(double trackWidth, double progress);
    QSize sizeHint() const override { return {200, 14}; }
    QAccessible::Role accessibleRole() const override { return QAccessible::ProgressBar; }
    std::optional<Range> accessibleRange() const override;
    QString accessibleValueText() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double progress_ = 0;
};

class ExportSheet : public ModalCard {
    Q_OBJECT
public:
    enum class State { running, finished, failed, empty };
    using FileAction = std::function<void(const std::filesystem::path&)>;

    static constexpr double cardWidth = 420;

    ExportSheet(EditorStore& store, FileAction reveal, FileAction open, QWidget* parent);

    // The state the store's export values call for.
    static State stateOf(const EditorStore& store);
    State state() const { return state_; }
    // "42%": the progress in whole percent, halves up; not-a-number reads 0%.
    static QString percentText(double progress);

    ThemedLabel* percentLabel() const { return percent_; }
    ExportProgressBar* progressBar() const { return bar_; }
    ThemedLabel* fileLabel() const { return file_; }
    ThemedLabel* failedTitleLabel() const { return failedTitle_; }
    ThemedLabel* errorLabel() const { return error_; }
    // The finished card's notice: what the export could not honour.
    ThemedLabel* noticeLabel() const { return notice_; }
    VBtn* cancelButton() const { return cancel_; }
    VBtn* revealButton() const { return reveal_; }
    VBtn* openButton() const { return open_; }
    VBtn* doneButton() const { return done_; }
    VBtn* closeButton() const { return close_; }

protected:
    // Done on the finished card, Close on the failed one; while it runs the
    // sheet itself, so that no key pressed out of habit presses Cancel.
    QWidget* defaultControl() override;

private:
    void refresh();
    void showNotice();
    void clear();
    void cancelExport();
    QWidget* runningPage();
    QWidget* finishedPage();
    QWidget* failedPage();

    EditorStore& store_;
    FileAction revealFile_, openFile_;
    State state_ = State::empty;
    QStackedLayout* pages_ = nullptr;
    QWidget *running_ = nullptr, *finished_ = nullptr, *failed_ = nullptr, *empty_ = nullptr;
    ThemedLabel* percent_ = nullptr;
    ExportProgressBar* bar_ = nullptr;
    ThemedLabel* file_ = nullptr;
    ThemedLabel* failedTitle_ = nullptr;
    ThemedLabel* error_ = nullptr;
    ThemedLabel* notice_ = nullptr;
    QWidget* noticeBox_ = nullptr;
    QString launchProblem_;  // the last Open or Show in File Manager that nothing could do
    VBtn *cancel_ = nullptr, *reveal_ = nullptr, *open_ = nullptr, *done_ = nullptr, *close_ = nullptr;
};

}  // namespace vantrel
