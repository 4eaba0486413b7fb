#include "Design/ColorPanelBridge.h"

#include <QtWidgets/QColorDialog>
#include <algorithm>
#include <cmath>

namespace vantrel {

std::optional<std::uint32_t> rgbFromColor(const QColor& color) {
    if (!color.isValid()) return std::nullopt;
    // Extended-range components are kept here, so the clamp below sees them.
    const QColor c = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    auto channel = [](float v) { return std::uint32_t(std::clamp(std::round(double(v) * 255.0), 0.0, 255.0)); };
    return channel(c.redF()) * 65536 + channel(c.greenF()) * 256 + channel(c.blueF());
}

ColorPanelBridge& ColorPanelBridge::shared() {
    static ColorPanelBridge* bridge = new ColorPanelBridge();  // lives for the whole process
    return *bridge;
}

void ColorPanelBridge::open(const QColor& initial, QObject* owner, std::function<void(const QColor&)> onChange) {
    onChange_ = nullptr;
    if (ownerGone_) disconnect(ownerGone_);
    if (!panel_) {
        panel_ = new QColorDialog();
        // Always Qt's own panel: a desktop's native dialog (a GTK platform
        // theme's) reports no changes while dragging and ignores NoButtons.
        panel_->setOption(QColorDialog::DontUseNativeDialog, true);
        panel_->setAttribute(Qt::WA_DeleteOnClose, false);
        panel_->setModal(false);
        panel_->setOption(QColorDialog::ShowAlphaChannel, false);
        panel_->setOption(QColorDialog::NoButtons, true);
        connect(panel_, &QColorDialog::currentColorChanged, this, &ColorPanelBridge::changed);
    }
    // Setting the starting colour is not a pick.
    opening_ = true;
    panel_->setCurrentColor(initial);
    opening_ = false;
    owner_ = owner;
    onChange_ = std::move(onChange);
    if (owner) {
        ownerGone_ = connect(owner, &QObject::destroyed, this, [this] {
            onChange_ = nullptr;
            owner_ = nullptr;
        });
    }
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

void ColorPanelBridge::changed(const QColor& color) {
    if (opening_ || !onChange_) return;
    onChange_(color);
}

}  // namespace vantrel
