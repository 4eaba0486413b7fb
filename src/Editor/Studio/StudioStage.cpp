#include "Editor/Studio/StudioStage.h"

#include "Design/AccessibleControl.h"
#include "Design/DesignFonts.h"
#include "Design/Shapes.h"
#include "Design/Textures.h"
#include "Design/Tokens.h"
#include "EditorEngine/FrameRenderer.h"
#include "Editor/EditorStore.h"
#include "Editor/PreviewView.h"
#include "Platform/Graphics/Blur.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace StudioCanvas {

Fit fit(const FrameRenderer& renderer, QSizeF area) {
    const QSizeF usable(std::max(area.width() - 2 * margin, minimumSide),
                        std::max(area.height() - 2 * margin, minimumSide));
    Fit f;
    f.dims = EditorStore::fittedDims(renderer, usable);
    f.rect = QRectF((area.width() - f.dims.canvasW) / 2, (area.height() - f.dims.canvasH) / 2, f.dims.canvasW,
                    f.dims.canvasH);
    return f;
}

std::optional<QString> hintText(bool cropping, bool addingZoom, bool aiming) {
    if (cropping)
        return QStringLiteral("Drag the frame to move · pull the corners to resize · Done when it looks right");
    if (addingZoom) return QStringLiteral("Click on the preview to place the zoom focus");
    if (aiming) return QStringLiteral("Click on the preview to re-aim this zoom");
    return std::nullopt;
}

}  // namespace StudioCanvas

namespace {

constexpr double kRadius = 8;
constexpr double kShadowBlur = 32, kShadowDrop = 24;

QFont pillFont() { return DesignFonts::manrope(11, QFont::Medium); }

// The rounded corners and the rim over the live preview: the corners are
// filled with the backdrop, so the preview itself is never clipped or
// composited again.
class CanvasRim final : public QWidget {
public:
    explicit CanvasRim(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        Accessible::setDecorative(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath outside;
        outside.addRect(r);
        outside = outside.subtracted(continuousRoundedRect(r, kRadius));
        p.fillPath(outside, Tokens::studioPalette().paper);
        p.setPen(QPen(withOpacity(Qt::white, 0.1), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(continuousRoundedRect(strokeInset(r, 1), kRadius - 0.5));
    }
};

// The hint at the top of the stage: accent on the card, or white on black in crop mode.
class HintPill final : public QWidget, public AccessibleControl {
public:
    explicit HintPill(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void set(const QString& text, bool crop) {
        text_ = text;
        crop_ = crop;
        const QFontMetricsF fm(pillFont());
        resize(int(std::ceil(fm.horizontalAdvance(text_) + 32)), int(std::ceil(fm.height() + 12)));
        Accessible::nameChanged(this);
        update();
    }
    QString text() const { return text_; }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens& t = Tokens::studioPalette();
        const QRectF r(rect());
        const Pill pill;
        p.fillPath(pill.path(r), crop_ ? withOpacity(Qt::black, 0.7) : withOpacity(t.card, 0.95));
        p.setPen(QPen(crop_ ? withOpacity(Qt::white, 0.2) : withOpacity(t.accent, 0.4), 1));
        p.drawPath(pill.insetBy(0.5).path(r));
        p.setFont(pillFont());
        p.setPen(crop_ ? t.ink : t.accent);
        p.drawText(r, Qt::AlignCenter, text_);
    }

private:
    QString text_;
    bool crop_ = false;
};

}  // namespace

StudioStage::StudioStage(EditorStore& store, bool stillPreview, QWidget* parent) : QWidget(parent), store_(store) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(104, 104);
    preview_ = new PreviewView(store, stillPreview, this);
    rim_ = new CanvasRim(this);
    pill_ = new HintPill(this);
    pill_->hide();
    for (auto signal :
         {&EditorStore::croppingChanged, &EditorStore::addingZoomChanged, &EditorStore::aimingIndexChanged})
        connect(&store_, signal, this, [this] { refreshHint(); });
    // The canvas takes the shape of the export (and of the whole frame while cropping).
    connect(&store_, &EditorStore::settingsChanged, this, [this] { relayout(); });
    connect(&store_, &EditorStore::croppingChanged, this, [this] { relayout(); });
    refreshHint();
}

QWidget* StudioStage::hintPill() const { return pill_->isVisible() || !pill_->isHidden() ? pill_ : nullptr; }

void StudioStage::refreshHint() {
    auto* pill = static_cast<HintPill*>(pill_);
    const auto text = StudioCanvas::hintText(store_.cropping(), store_.addingZoom(), store_.aimingIndex().has_value());
    if (!text) {
        pill->hide();
        return;
    }
    pill->set(*text, store_.cropping());
    pill->move((width() - pill->width()) / 2, 24);
    pill->show();
    pill->raise();
}

void StudioStage::resizeEvent(QResizeEvent*) { relayout(); }

void StudioStage::relayout() {
    fit_ = StudioCanvas::fit(store_.previewRenderer(), QSizeF(size()));
    const QRect r = fit_.rect.toAlignedRect();
    preview_->setGeometry(r);
    rim_->setGeometry(r);
    pill_->move((width() - pill_->width()) / 2, 24);
    update();
}

void StudioStage::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const Tokens& t = Tokens::studioPalette();
    p.fillRect(e->rect(), t.paper);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    DotsTexture::paintDots(p, QSizeF(size()), withOpacity(t.ink, 0.05), 22, 1.2);
    p.restore();

    // The shadow is blurred once per canvas size, never over the live picture.
    const QSizeF canvas = fit_.rect.size();
    if (canvas.isEmpty()) return;
    const int margin = int(std::ceil(kShadowBlur));
    if (shadow_.isNull() || shadowFor_ != canvas) {
        QImage mask(canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.fillPath(continuousRoundedRect(QRectF(QPointF(), canvas), kRadius), Qt::black);
        mp.end();
        shadow_ = Blur::shadow(mask, 0.55, kShadowBlur / 2, margin);
        shadowFor_ = canvas;
    }
    p.drawImage(fit_.rect.topLeft() + QPointF(-margin, kShadowDrop - margin), shadow_);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(fit_.rect, kRadius).translated(0, 0), Qt::black);
}

}  // namespace vantrel
