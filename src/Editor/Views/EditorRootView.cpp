/*
 * Builds the classic editor's widgets once, in the constructor, and from then on only reacts. A
 * theme change runs applyScheme, and a store signal that touches a sheet runs refreshSheets, which
 * lets EditorSheets make or end the cards. The keyboard asks topSheet() when a key arrives, so no
 * second record of the top card can fall out of step. The root holds the store by reference, so
 * the store has to outlive it.
 */
#include "Editor/Views/EditorRootView.h"

#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Design/WindowPalette.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Preview/PreviewView.h"
#include "Editor/Views/EditorKeyboard.h"
#include "Editor/Views/EditorTopBar.h"
#include "Editor/Views/EditorSheets.h"
#include "Editor/Views/ExportSheet.h"
#include "Editor/Views/ShortcutsSheet.h"
#include "Editor/Views/StageView.h"
#include "Editor/Views/TimelinePanel.h"
#include "Editor/Views/ToolRail.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

EditorRootView::EditorRootView(EditorStore& store, Actions actions, QWidget* parent)
    : QWidget(parent), store_(store), actions_(std::move(actions)) {
    // Everything inside the classic layout draws from the live theme.
    setStudioChrome(this, false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    topBar_ = new EditorTopBar(store, actions_.onBack, actions_.onExport, leadingInset, this);
    column->addWidget(topBar_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rail_ = new ToolRail(store, this);
    row->addWidget(rail_);

    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    // The stage: the live preview as a card on the paper, with its tools.
    stage_ = new StageView(store, actions_.stillPreview, this);
    // Points into the stage and owns nothing: it is valid just as long as stage_ is.
    preview_ = &stage_->preview();
    stage_->setMinimumWidth(minimumStageWidth);
    stage_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The stretch of 1 gives the stage the height the timeline leaves over; the timeline is added
    // without one.
    middle->addWidget(stage_, 1);
    // The timeline panel under it.
    timeline_ = new TimelinePanel(store, this);
    middle->addWidget(timeline_);
    row->addLayout(middle, 1);

    inspector_ = new InspectorView(store, actions_.panels, this);
    row->addWidget(inspector_);
    column->addLayout(row, 1);

    applyScheme();
    connect(&Theme::shared(), &Theme::changed, this, [this] { applyScheme(); });

    // Around all of it, the editor's keyboard.
    keyboard_ = new EditorKeyboard(this, store_, [this] { return topSheet(); });

    // Each of these signals can make a sheet due or end one. refreshSheets reads the whole state
    // again, so the order in which they arrive does not matter.
    for (auto signal : {&EditorStore::showShortcutsChanged, &EditorStore::exportingChanged,
                        &EditorStore::exportErrorChanged, &EditorStore::exportedURLChanged})
        connect(&store_, signal, this, [this] { refreshSheets(); });
    // The store may already ask for a sheet when the root is built, and no signal would tell of
    // that.
    refreshSheets();
}

ShortcutsSheet* EditorRootView::shortcutsSheet() const { return sheets_.shortcuts; }
ExportSheet* EditorRootView::exportSheet() const { return sheets_.exporting; }

ModalCard* EditorRootView::topSheet() const { return sheets_.top(); }

void EditorRootView::refreshSheets() {
    // Compared with the top card after the refresh, so that sheetsChanged goes out only for a real
    // change: shortcuts opening beneath a shown export sheet leave the top as it was.
    ModalCard* before = topSheet();
    sheets_.refresh(store_, actions_.reveal, actions_.open, this);
    if (topSheet() != before) emit sheetsChanged();
}

void EditorRootView::applyScheme() {
    // Qt's own parts (scroll bars, menus, tooltips) dark under the dark preset.
    setPalette(windowPalette(Tokens::live()));
    // The paper is filled in paintEvent from the theme, so it needs a repaint besides the new
    // palette.
    update();
}

void EditorRootView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::shared().paper());
}

}  // namespace vantrel
