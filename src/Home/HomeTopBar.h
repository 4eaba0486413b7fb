#pragma once
// The bar across the top of the home window: the mark and name, and buttons to
// open a recording folder and to show the settings. It spans the whole window
// width, below the window's menu bar.
#include <QtWidgets/QWidget>

namespace vantrel {

class VBtn;

class HomeTopBar : public QWidget {
    Q_OBJECT
public:
    explicit HomeTopBar(QWidget* parent = nullptr);
    static constexpr int height = 55;

    VBtn* openButton() const { return open_; }
    VBtn* settingsButton() const { return settings_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    VBtn* open_;
    VBtn* settings_;
};

}  // namespace vantrel
