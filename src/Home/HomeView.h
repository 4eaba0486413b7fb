#pragma once
// The whole content of the home window: the top bar, then two columns — the
// new-recording and permissions cards on the left (360 points, scrolling when
// taller than the window), the recordings on the right — on dotted paper.
#include <QtWidgets/QWidget>

namespace vantrel {

class CaptureProbe;
class HomeTopBar;
class Library;
class PermissionsCard;
class RecordingsColumn;
class Scheduler;

class HomeView : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        Library* library = nullptr;
        CaptureProbe* probe = nullptr;
        Scheduler* scheduler = nullptr;
        // The card that starts takes; placed above the permissions card.
        QWidget* newRecordingCard = nullptr;
    };
    explicit HomeView(Parts parts, QWidget* parent = nullptr);

    static constexpr int leftColumnWidth = 360;

    HomeTopBar* topBar() const { return topBar_; }
    QWidget* leftColumn() const { return left_; }
    PermissionsCard* permissionsCard() const { return permissions_; }
    RecordingsColumn* recordings() const { return recordings_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    HomeTopBar* topBar_;
    QWidget* left_;
    PermissionsCard* permissions_;
    RecordingsColumn* recordings_;
};

}  // namespace vantrel
