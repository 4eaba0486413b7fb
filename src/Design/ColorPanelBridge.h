#pragma once
// One shared, non-modal colour panel through which any view picks free colours.
// Only the latest opener receives the colours; its receiver lives no longer
// than the widget that opened the panel.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>

#include <cstdint>
#include <functional>
#include <optional>

#include <QtWidgets/QColorDialog>

namespace vantrel {

// A picked colour as the edit settings store it, 0xRRGGBB: each channel rounded
// half away from zero and clamped to 0…255. Nothing for an invalid colour.
std::optional<std::uint32_t> rgbFromColor(const QColor& color);

class ColorPanelBridge : public QObject {
    Q_OBJECT
public:
    static ColorPanelBridge& shared();

    // Shows the panel on `initial` (without calling `onChange` for it); from now on
    // every colour picked goes to `onChange`, until another open() replaces it or
    // `owner` is destroyed.
    void open(const QColor& initial, QObject* owner, std::function<void(const QColor&)> onChange);

    // The panel (created on first open).
    QColorDialog* panel() const { return panel_; }
    bool hasReceiver() const { return bool(onChange_); }

private:
    ColorPanelBridge() = default;
    void changed(const QColor& color);

    QPointer<QColorDialog> panel_;
    QPointer<QObject> owner_;
    QMetaObject::Connection ownerGone_;
    std::function<void(const QColor&)> onChange_;
    bool opening_ = false;
};

}  // namespace vantrel
