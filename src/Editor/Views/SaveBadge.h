#pragma once
// The save state beside the recording's date, in both editors: "Auto-saved"
// while the edit is on disk, and a warning, "Not saved", while the last save
// failed, with the reason as its tooltip and accessible description. The
// store tries again at the next change; when a save works the badge turns
// back. Each editor draws it in its own look.
#include "Design/AccessibleControl.h"

#include <QtWidgets/QWidget>

namespace vantrel {

class EditorStore;

class SaveBadge : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    // The classic bar's note (live theme, 12-point text, a ringed dot) or the
    // Studio toolbar's badge (fixed dark palette, 10-point text, a small dot).
    enum class Look { classic, studio };

    SaveBadge(EditorStore& store, Look look, QWidget* parent = nullptr);

    // Whether it shows the warning.
    bool warns() const { return warns_; }
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return text(); }

signals:
    // The badge changed its words (and so its size).
    void changed();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void follow();
    QFont textFont() const;
    double markSize() const;

    EditorStore& store_;
    const Look look_;
    bool warns_ = false;
};

}  // namespace vantrel
