#pragma once
// One recording in the home window's list: its picture, when it was made, how
// long it is, how many clicks it holds and whether it has a camera track.
// Clicking opens it in the editor; its context menu also shows it in the file
// manager or moves it to the Trash. Under the pointer the card lifts off a hard
// shadow. From the keyboard it is a Tab stop that Space or Return opens; to
// screen readers a button whose Press opens it.
#include "Design/AccessibleControl.h"
#include "Design/AnimatedValue.h"
#include "Model/Session.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

class QMenu;

namespace vantrel {

class Library;
struct Tokens;

class RecordingCard : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    RecordingCard(Session session, Library& library, QWidget* parent = nullptr);

    const Session& session() const { return session_; }
    void setSession(Session session);

    // The room kept above and left of the card for its lift.
    static constexpr double liftRoom = 4;
    // The widget's height for a widget `width` wide (lift room included).
    static int heightFor(int width);

    bool hovering() const { return hovering_; }
    const std::optional<QImage>& thumbnail() const { return thumb_; }
    // How many times this card asked for its picture.
    int thumbnailRequests() const { return requests_; }
    // The texts of the two chips, and whether the camera badge shows.
    QString durationText() const;
    QString clicksText() const;
    bool hasCameraBadge() const { return session_.meta.webcam.has_value(); }
    // Whether the recording has a note of the library (parts left unjoined),
    // shown as a warning badge whose tooltip and description give it.
    bool hasNoteBadge() const;

    // The context menu (built afresh each time).
    QMenu* makeContextMenu();
    // Asks for the picture now, as a card coming into view does.
    void loadThumbnail();

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    // "Recording of <date>, 0:12, 1 click"; with a camera track, said so.
    QString accessibleText() const override;
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override { open(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    bool event(QEvent*) override;

private:
    void open();
    void setHovering(bool on);
    QRectF bodyRect() const;  // at rest
    QRectF badgeRect(const QRectF& body) const;
    QRectF noteBadgeRect(const QRectF& body) const;

    Session session_;
    Library& library_;
    bool hovering_ = false;
    bool pressed_ = false;
    std::optional<QImage> thumb_;
    bool asked_ = false;
    int requests_ = 0;
    AnimatedValue lift_;
};

}  // namespace vantrel
