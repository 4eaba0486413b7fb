/*
 * Lays out the classic editor's top bar and ties its controls to the store. Clicks go out through
 * the callbacks given to the constructor or straight to the store, and the store's signals bring
 * back what the undo and redo buttons and Export's help should show. The bar paints its own
 * background, bottom rule and the shadow under Export, which relies on the laid-out position of
 * that button.
 */
#include "Editor/Views/EditorTopBar.h"

#include "Design/AccessibleControl.h"
#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/Ornament.h"
#include "Design/RecordingDate.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/ThemedLabel.h"
#include "Design/Tokens.h"
#include "Design/VBtn.h"
#include "Design/VSegmented.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Views/ExportButtonHelp.h"
#include "Editor/Views/SaveBadge.h"
#include "Editor/Views/StoreBinding.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace vantrel {

namespace {

// The film symbol on the soft accent, outlined.
class TitleTile final : public Ornament {
public:
    explicit TitleTile(QWidget* parent) : Ornament(QSize(32, 32), parent) {}

protected:
    void paint(QPainter& p, const Tokens& t) override {
        const QRectF r = rect();
        p.setPen(Qt::NoPen);
        p.setBrush(t.accentSoft);
        p.drawPath(continuousRoundedRect(r, 6));
        paintInkBorder(p, t, r, 6);
        // The 13-point symbol is centred in the 32-point tile: (32 - 13) / 2 = 9.5.
        SymbolIcons::paint(p, QRectF(9.5, 9.5, 13, 13), QStringLiteral("film"), t.ink);
    }
};

// Each option carries its aspect's enum value as an int. The binding in the constructor converts
// the setting the same way in both directions, so the three places have to agree.
std::vector<VSegmented::Option> aspectOptions() {
    std::vector<VSegmented::Option> out;
    for (AspectRatio a : allCases<AspectRatio>())
        out.push_back({QVariant(int(a)), QString::fromUtf8(std::string(label(a)).c_str())});
    return out;
}

}  // namespace

EditorTopBar::EditorTopBar(EditorStore& store, std::function<void()> onBack, std::function<void()> onExport,
                           double leadingInset, QWidget* parent)
    : QWidget(parent), store_(store) {
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    repaintOnThemeChange(this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(leadingInset), 0, 12, 1);  // the bottom rule is drawn over the last point
    // Items sit 8 points apart; the divider has 4 more on each side and
    // Export 4 more before it. Spacing is added item by item, so that extra
    // room is plain space and never a box that would clip a button's lift.
    row->setSpacing(0);

    back_ = new VBtn({.title = QStringLiteral("Back"),
                      .systemImage = QStringLiteral("arrow.left"),
                      .variant = VButtonVariant::white,
                      .size = VButtonSize::sm,
                      .help = QStringLiteral("Back to your recordings")},
                     std::move(onBack), this);
    row->addWidget(back_);
    row->addSpacing(12);
    row->addWidget(new VVDivider(24, this));
    row->addSpacing(12);
    row->addWidget(new TitleTile(this));
    row->addSpacing(8);

    // The date is read from the session once, here; nothing in this class sets the text again.
    title_ = new ThemedLabel(
        recordingDateText(store.session()),
        [] {
            QFont f = DesignFonts::manrope(15, QFont::Bold);
            f.setLetterSpacing(QFont::AbsoluteSpacing, -0.15);
            return f;
        }(),
        [](const Tokens& t) { return t.ink; }, this);
    // The title gives up room first: it may shrink to nothing and is cut with an ellipsis.
    title_->setShrinkable(true);
    row->addWidget(title_);
    row->addSpacing(8);

    saved_ = new SaveBadge(store, SaveBadge::Look::classic, this);
    row->addWidget(saved_);

    // This spacer and its twin after the aspect control share the spare width equally, which
    // centres the control between the two groups of items, not on the bar itself. The 8 + 16 + 8 =
    // 32 points are the preferred width; the Expanding policy also lets the spacer shrink below
    // that when the window is narrow.
    row->addSpacerItem(new QSpacerItem(8 + 16 + 8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    aspect_ = new VSegmented(aspectOptions(), QVariant(int(store.settings().aspectRatio)), 36, this);
    aspect_->setAccessibleName(QStringLiteral("Output aspect"));
    // Keeps the control at its natural width, so that the spacers on both sides take up the slack.
    aspect_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The first function reads the chosen option out of the settings, the second writes a chosen
    // option back into them.
    bindSegmented(aspect_, store,
                  {[](const EditorSettings& s) { return QVariant(int(s.aspectRatio)); },
                   [](EditorSettings& s, const QVariant& v) { s.aspectRatio = AspectRatio(v.toInt()); }});
    row->addWidget(aspect_);
    row->addSpacerItem(new QSpacerItem(8 + 16 + 8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // The button actions below hold the store itself and not the bar, so they need nothing but a
    // living store.
    EditorStore* s = &store_;
    undo_ = new VBtn(
        {.systemImage = QStringLiteral("arrow.uturn.backward"),
         .variant = VButtonVariant::white,
         .size = VButtonSize::sm,
         .help = QStringLiteral("Undo (Ctrl+Z)")},
        [s] { s->undo(); }, this);
    // A button with only a symbol has no title to be read out, so this one and the two after it
    // are named by hand.
    undo_->setAccessibleName(QStringLiteral("Undo"));
    redo_ = new VBtn(
        {.systemImage = QStringLiteral("arrow.uturn.forward"),
         .variant = VButtonVariant::white,
         .size = VButtonSize::sm,
         .help = QStringLiteral("Redo (Shift+Ctrl+Z)")},
        [s] { s->redo(); }, this);
    redo_->setAccessibleName(QStringLiteral("Redo"));
    shortcuts_ = new VBtn(
        {.systemImage = QStringLiteral("keyboard"),
         .variant = VButtonVariant::white,
         .size = VButtonSize::sm,
         .help = QStringLiteral("Keyboard shortcuts (?)")},
        [s] { s->setShowShortcuts(true); }, this);
    shortcuts_->setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    export_ = new VBtn({.title = QStringLiteral("Export"),
                        .systemImage = QStringLiteral("arrow.down.to.line"),
                        .variant = VButtonVariant::ink,
                        .size = VButtonSize::sm,
                        .help = QStringLiteral("Export (Ctrl+E)")},
                       std::move(onExport), this);
    // From here on the help follows the store. The usual text is passed again because it has to
    // come back once the edit can be exported.
    followExportRefusal(*export_, store_, QStringLiteral("Export (Ctrl+E)"));
    row->addWidget(undo_);
    row->addSpacing(8);
    row->addWidget(redo_);
    row->addSpacing(8);
    row->addWidget(shortcuts_);
    row->addSpacing(12);
    row->addWidget(export_);

    connect(&store_, &EditorStore::canUndoChanged, this, [this] { refreshUndo(); });
    connect(&store_, &EditorStore::canRedoChanged, this, [this] { refreshUndo(); });
    // The signals tell only of later changes; this sets the buttons for the state the store is in
    // now.
    refreshUndo();
}

// Defined here because the header only declares SaveBadge: turning its pointer into a QWidget
// pointer needs the full class.
QWidget* EditorTopBar::savedNote() const { return saved_; }

// Sets both buttons from the store whichever of the two signals came, so neither handler has to
// know which one changed.
void EditorTopBar::refreshUndo() {
    undo_->setEnabled(store_.canUndo());
    redo_->setEnabled(store_.canRedo());
}

void EditorTopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Tokens t = tokensFor(this);
    // The background goes first, since it covers the whole bar and would wipe out the shadow and
    // the rule.
    p.fillRect(rect(), t.card);
    // The export button's hard shadow, always shown.
    const QRectF button = export_->frameRect().translated(export_->mapTo(this, QPoint(0, 0)));
    // Smooth edges are wanted for the shadow's rounded corners only. They are switched off again
    // before the rule, which is a plain one-point strip.
    p.setRenderHint(QPainter::Antialiasing);
    // Painted by the bar because the shadow reaches past the button's frame. Child widgets are
    // drawn over their parent, so the button covers its part of it.
    paintPopShadow(p, t, button, 2, 6, true);
    p.setRenderHint(QPainter::Antialiasing, false);
    // With a bar height of 55 the rule fills the strip at y = 54, which the layout's bottom margin
    // of 1 keeps free.
    p.fillRect(QRect(0, height() - 1, width(), 1), t.ink);
}

}  // namespace vantrel
