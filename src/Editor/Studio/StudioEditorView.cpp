/*
 * Builds the Studio window's widget tree and links it to the store. The constructor makes the
 * content in layout order, handing the store to each part, then sets up the keyboard and the
 * sheets, which belong to the view itself rather than to the content. From then on the store
 * drives the sheets: its signals lead to refreshSheets(), which updates them and reports when the
 * top one changes. The view keeps a reference to the store, so the store must outlive it.
 */
#include "Editor/Studio/StudioEditorView.h"

#include "Design/Tokens.h"
#include "Design/WindowPalette.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/PanelFactory.h"
#include "Editor/Preview/PreviewView.h"
#include "Editor/Studio/StudioLayersPanel.h"
#include "Editor/Studio/StudioProperties.h"
#include "Editor/Studio/StudioStage.h"
#include "Editor/Studio/StudioTimeline.h"
#include "Editor/Studio/StudioToolbar.h"
#include "Editor/Views/EditorKeyboard.h"
#include "Editor/Views/EditorSheets.h"
#include "Editor/Views/ExportSheet.h"
#include "Editor/Views/ShortcutsSheet.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

StudioEditorView::StudioEditorView(EditorStore& store, Actions actions, QWidget* parent)
    : QWidget(parent), store_(store), actions_(std::move(actions)) {
    EditorStore* s = &store_;
    // Has to be settled before the properties column is made, as that receives the function. The
    // export action is copied out first, so the lambda does not depend on actions_.
    if (!actions_.panels) {
        auto onExport = actions_.onExport;
        actions_.panels = [s, onExport](EditorTool tool) {
            return makeInspectorPanel(tool, PanelContext{*s, onExport});
        };
    }

    // The content: everything inside it draws with the Studio palette.
    content_ = new QWidget(this);
    setStudioChrome(content_, true);
    content_->setPalette(windowPalette(Tokens::studioPalette()));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_ = new StudioToolbar(store, actions_.onBack, actions_.onExport, leadingInset, content_);
    column->addWidget(toolbar_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    layers_ = new StudioLayersPanel(store, content_);
    row->addWidget(layers_);
    centre_ = new QWidget(content_);
    centre_->setMinimumWidth(minimumCentreWidth);
    centre_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* middle = new QVBoxLayout(centre_);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    stage_ = new StudioStage(store, actions_.stillPreview, centre_);
    // The stage takes the spare height and the timeline keeps its own; in the row, the centre
    // takes the spare width in the same way.
    middle->addWidget(stage_, 1);
    timeline_ = new StudioTimeline(store, centre_);
    middle->addWidget(timeline_);
    row->addWidget(centre_, 1);
    properties_ = new StudioProperties(store, actions_.panels, content_);
    row->addWidget(properties_);
    column->addLayout(row, 1);

    // The sheets' layer keeps the live theme, as in the classic layout.
    sheets_ = this;
    setStudioChrome(this, false);

    keyboard_ = new EditorKeyboard(this, store_, [this] { return topSheet(); });
    for (auto signal : {&EditorStore::showShortcutsChanged, &EditorStore::exportingChanged,
                        &EditorStore::exportErrorChanged, &EditorStore::exportedURLChanged})
        connect(&store_, signal, this, [this] { refreshSheets(); });
    // The store may already ask for a sheet when the view is made, and no signal would come for
    // that.
    refreshSheets();
}

PreviewView& StudioEditorView::preview() const { return stage_->preview(); }
ShortcutsSheet* StudioEditorView::shortcutsSheet() const { return modal_.shortcuts; }
ExportSheet* StudioEditorView::exportSheet() const { return modal_.exporting; }

ModalCard* StudioEditorView::topSheet() const { return modal_.top(); }

void StudioEditorView::undo() { store_.undo(); }
void StudioEditorView::redo() { store_.redo(); }

void StudioEditorView::refreshSheets() {
    ModalCard* before = topSheet();
    modal_.refresh(store_, actions_.reveal, actions_.open, sheets_);
    // Compares the top sheet only, so a change beneath it is not reported.
    if (topSheet() != before) emit sheetsChanged();
}

// content_ is in no layout, so it follows the view's size only through this.
void StudioEditorView::resizeEvent(QResizeEvent*) { content_->setGeometry(rect()); }

void StudioEditorView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Tokens::studioPalette().paper);
}

}  // namespace vantrel
