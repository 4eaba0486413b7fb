#pragma once
// Why the last take failed, on a rose panel, with "Dismiss" (and, where the
// system has a settings page that fixes it, a button that opens it). Raised
// inside a scrolled column, it scrolls the column to itself: a Start that
// fails must not look like a Start that did nothing.
#include <QtWidgets/QWidget>

#include <functional>

namespace vantrel {

class ThemedLabel;
class VBtn;

class FailureBanner : public QWidget {
    Q_OBJECT
public:
    explicit FailureBanner(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    void setShowSettings(bool show);
    void setDismiss(std::function<void()> dismiss) { dismiss_ = std::move(dismiss); }
    void setOpenSettings(std::function<void()> open) { openSettings_ = std::move(open); }
    VBtn* dismissButton() const { return dismissBtn_; }
    VBtn* settingsButton() const { return settingsBtn_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    ThemedLabel* text_;
    VBtn* settingsBtn_;
    VBtn* dismissBtn_;
    std::function<void()> dismiss_, openSettings_;
};

}  // namespace vantrel
