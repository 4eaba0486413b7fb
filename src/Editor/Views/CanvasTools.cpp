/*
 * Offers the editor's modes as a row of tool squares and keeps them in step with the store. A
 * press only calls the store; the squares' selection is set solely in refresh(), which the store's
 * change signals run. A mode changed from elsewhere therefore shows here in the same way as one
 * changed by a press.
 */
#include "Editor/Views/CanvasTools.h"

#include "Design/AccessibleControl.h"
#include "Design/Tokens.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Views/ToolSquare.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace vantrel {

namespace {

// A 1 × 20 point rule of faint ink with 2 points on each side.
class ToolDivider : public QWidget {
public:
    explicit ToolDivider(QWidget* parent) : QWidget(parent) {
        setFixedSize(5, 20);
        // Presses on the rule go to the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        Accessible::setDecorative(this);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRectF(2, 0, 1, 20), withOpacity(Tokens::live().ink, 0.2));
    }
};

SurfaceFrame::Style toolsStyle() {
    SurfaceFrame::Style s;
    s.pop = SurfaceFrame::Pop{2, 6, true};
    s.card = SurfaceFrame::Card{std::nullopt, 6};
    s.inkBorder = SurfaceFrame::InkBorder{6, std::nullopt, 1};
    return s;
}

}  // namespace

CanvasTools::CanvasTools(EditorStore& store, QWidget* parent) : SurfaceFrame(toolsStyle(), parent), store_(store) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    contentLayout()->addLayout(row);

    // The press handlers keep this bare pointer, so the store must outlive the squares.
    EditorStore* s = &store_;
    squares_[select] =
        new ToolSquare("cursorarrow", "Select", QString::fromUtf8("Select \u2014 scrub and pick"), true, [s] {
            s->setAddingZoom(false);
            s->setAimingIndex(std::nullopt);
            // The crop being edited is left without being applied.
            if (s->cropping()) s->setCropping(false);
        });
    squares_[zoom] = new ToolSquare("plus.magnifyingglass", "Add zoom",
                                    QString::fromUtf8("Add zoom \u2014 click the preview to place it"), true, [s] {
                                        // A running crop ends first, unapplied, so placing a zoom
                                        // does not start on top of it.
                                        if (s->cropping()) s->setCropping(false);
                                        s->toggleAddingZoom();
                                    });
    squares_[crop] = new ToolSquare("crop", "Crop", QString::fromUtf8("Crop \u2014 click again to apply"), true, [s] {
        if (s->cropping()) s->applyCrop();
        else s->startCrop();
    });
    squares_[split] =
        new ToolSquare("scissors", "Split at playhead", "Split at playhead (S)", false, [s] { s->splitAtPlayhead(); });
    // Relies on select, zoom and crop being the enum's first values, in display order; a new mode
    // square belongs before split.
    for (int i = select; i <= crop; ++i) row->addWidget(squares_[size_t(i)]);
    row->addWidget(new ToolDivider(this));
    row->addWidget(squares_[split]);

    connect(&store_, &EditorStore::addingZoomChanged, this, &CanvasTools::refresh);
    connect(&store_, &EditorStore::aimingIndexChanged, this, &CanvasTools::refresh);
    connect(&store_, &EditorStore::croppingChanged, this, &CanvasTools::refresh);
    // The signals report changes only, so the modes already set at construction are read once
    // here.
    refresh();
}

// Derives the whole selection from the store, so it may run at any time and in any order. Aiming
// an existing marker lights the zoom square just as placing a new one does. Split is an action,
// not a mode, and is never selected.
void CanvasTools::refresh() {
    const bool placing = store_.addingZoom(), aiming = store_.aimingIndex().has_value(), cropping = store_.cropping();
    squares_[select]->setSelected(!placing && !cropping && !aiming);
    squares_[zoom]->setSelected(placing || aiming);
    squares_[crop]->setSelected(cropping);
}

}  // namespace vantrel
