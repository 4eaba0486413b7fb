#pragma once
// The one home window: made at first use, hidden (never destroyed) when
// closed, its frame remembered between launches under "VantrelHome", restyled
// whenever the theme changes.
#include <QtCore/QObject>
#include <QtCore/QPointer>

class QMainWindow;

namespace vantrel {

class HomeView;
class NewRecordingCard;

class HomeWindowController : public QObject {
    Q_OBJECT
public:
    static HomeWindowController& shared();
    // Whether the shared controller has been made yet.
    static bool exists();

    static constexpr int defaultWidth = 1120, defaultHeight = 740;
    static constexpr int minimumWidth = 900, minimumHeight = 620;
    static constexpr const char* frameKey = "VantrelHome";

    QMainWindow* window() const { return window_; }
    HomeView* view() const { return view_; }
    NewRecordingCard* newRecordingCard() const { return card_; }

    // Reloads the recordings and the devices, then shows the window in front.
    void show();
    // Stores the window's frame now (also done on every move, resize and close).
    void saveFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HomeWindowController();
    QMainWindow* window_;
    HomeView* view_;
    NewRecordingCard* card_;
};

}  // namespace vantrel
