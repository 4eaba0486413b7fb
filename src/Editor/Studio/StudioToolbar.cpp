/*
 * Builds the Studio's top bar as one row of buttons that act on the shared store, and paints the
 * recording's date itself. A click doesn't set the mode buttons directly: the store's change
 * signals run follow(), which reads the modes and the undo state back, so a change made elsewhere
 * shows up the same way. The date and the save badge form a group centred on the whole bar,
 * outside the row layout. titleLeft() measures that group, placeBadge() positions the badge and
 * paintEvent() draws the text, all from the same font and the same shortened text.
 */
#include "Editor/Studio/StudioToolbar.h"

#include "Design/DesignFonts.h"
#include "Design/RecordingDate.h"
#include "Design/Shapes.h"
#include "Design/ThemedLabel.h"
#include "Design/Tokens.h"
#include "Design/VBtn.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Studio/StudioButtons.h"
#include "Editor/Views/ExportButtonHelp.h"
#include "Editor/Views/SaveBadge.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>

#include <cmath>

namespace vantrel {

namespace {

constexpr double kTitleWidth = 240;

// Measuring and painting both take the font from here. With two different fonts the badge would no
// longer sit 8 points after the date.
QFont titleFont() { return DesignFonts::manrope(13, QFont::Medium); }

// The magnifier on the soft accent tile, in a 32-point square that takes clicks.
class BackButton final : public StudioButton {
public:
    BackButton(std::function<void()> action, QWidget* parent)
        : StudioButton(QStringLiteral("Back to your recordings"), std::move(action), parent) {
        setToolTip(text());
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens& t = Tokens::studioPalette();
        // Centred in the button: (32 - 24) / 2 = 4 points on each side, so clicks land a little
        // outside the drawn tile too.
        const QRectF tile(4, 4, 24, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(t.accentSoft);
        p.drawPath(continuousRoundedRect(tile, 6));
        p.setPen(QPen(withOpacity(t.accent, 0.25), 1));
        p.setBrush(Qt::NoBrush);
        // The outline runs just inside the tile's edge, so its corner radius drops by half the
        // 1-point stroke: 6 - 0.5 = 5.5.
        p.drawPath(continuousRoundedRect(strokeInset(tile, 1), 5.5));
        SymbolIcons::paint(p, QRectF(10, 10, 12, 12), QStringLiteral("plus.magnifyingglass"), t.accent);
    }
};

}  // namespace

// The store is kept by reference and the button actions hold its address, so it must outlive the
// bar. Either callback may be empty; both are tested before they are called.
StudioToolbar::StudioToolbar(EditorStore& store, std::function<void()> onBack, std::function<void()> onExport,
                             double leadingInset, QWidget* parent)
    : QWidget(parent), store_(store) {
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    date_ = recordingDateText(store.session());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(leadingInset), 0, 10, 0);
    row->setSpacing(2);
    EditorStore* s = &store_;

    back_ = new BackButton(
        [onBack] {
            if (onBack) onBack();
        },
        this);
    row->addWidget(back_);
    row->addSpacing(6);
    row->addWidget(new StudioDivider(20, this));
    row->addSpacing(6);

    move_ = new StudioToolButton(
        QStringLiteral("cursorarrow"), QStringLiteral("Move — select and scrub (Esc)"),
        [s] {
            // Move has no mode of its own in the store: it is on when the other three are off, so
            // the click switches each of them off.
            s->setAddingZoom(false);
            s->setAimingIndex(std::nullopt);
            // Leaves crop mode without keeping the rectangle.
            if (s->cropping()) s->setCropping(false);
        },
        this);
    zoom_ = new StudioToolButton(
        QStringLiteral("plus.magnifyingglass"), QStringLiteral("Zoom — click the preview to place one"),
        [s] {
            // Crop mode ends first, so placing a zoom doesn't begin with it still on. A second
            // click turns placing off again, while the zoom tool is chosen either way.
            if (s->cropping()) s->setCropping(false);
            s->toggleAddingZoom();
            s->setTool(EditorTool::zoom);
        },
        this);
    crop_ = new StudioToolButton(
        QStringLiteral("crop"), QStringLiteral("Crop — click again to apply"),
        [s] {
            // The store's mode at the moment of the click decides, so a crop that was started
            // elsewhere is applied by the first click here.
            if (s->cropping()) {
                s->applyCrop();
            } else {
                s->startCrop();
                s->setTool(EditorTool::frame);
            }
        },
        this);
    split_ = new StudioToolButton(
        QStringLiteral("scissors"), QStringLiteral("Split at playhead (S)"), [s] { s->splitAtPlayhead(); }, this);
    music_ = new StudioToolButton(
        QStringLiteral("music.note"), QStringLiteral("Captions & music"), [s] { s->setTool(EditorTool::music); }, this);
    // The three modes read as a choice: exactly one of them is on.
    for (auto* b : {move_, zoom_, crop_}) b->setChosen(false);
    for (auto* b : {move_, zoom_, crop_, split_, music_}) row->addWidget(b);
    row->addStretch(1);

    undo_ = new StudioToolButton(
        QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo (Ctrl+Z)"), [s] { s->undo(); }, this);
    redo_ = new StudioToolButton(
        QStringLiteral("arrow.uturn.forward"), QStringLiteral("Redo (Shift+Ctrl+Z)"), [s] { s->redo(); }, this);
    shortcuts_ = new StudioToolButton(
        QStringLiteral("keyboard"), QStringLiteral("Keyboard shortcuts (?)"), [s] { s->setShowShortcuts(true); }, this);
    for (auto* b : {undo_, redo_, shortcuts_}) row->addWidget(b);
    row->addSpacing(6);
    row->addWidget(new StudioDivider(20, this));
    row->addSpacing(6);

    auto* chip = new ThemedLabel(
        QString::fromStdString(store.formatLabel()), DesignFonts::geistMono(11, QFont::Medium),
        [](const Tokens& t) { return t.muted; }, this);
    chip->setToolTip(QStringLiteral("Export format — change it in Finish"));
    chip->setContentsMargins(6, 0, 6, 0);
    format_ = chip;
    row->addWidget(chip);

    export_ = new VBtn(
        {.title = QStringLiteral("Export"),
         .systemImage = QStringLiteral("arrow.down.to.line"),
         .variant = VButtonVariant::accent,
         .size = VButtonSize::xs,
         .help = QStringLiteral("Export (Ctrl+E)")},
        [onExport] {
            if (onExport) onExport();
        },
        this);
    followExportRefusal(*export_, store_, QStringLiteral("Export (Ctrl+E)"));
    auto* glow = new QGraphicsDropShadowEffect(export_);
    glow->setColor(withOpacity(Tokens::studioPalette().accent, 0.25));
    glow->setBlurRadius(16);
    glow->setOffset(0, 3);
    export_->setGraphicsEffect(glow);
    row->addSpacing(4);
    row->addWidget(export_);

    // Left out of the row on purpose, because placeBadge() sets its geometry by hand. A badge that
    // grows or shrinks shifts the whole centred group, so its signal runs the placing again.
    saved_ = new SaveBadge(store, SaveBadge::Look::studio, this);
    connect(saved_, &SaveBadge::changed, this, [this] { placeBadge(); });

    // These are the signals for the five values follow() reads. If follow() comes to read another
    // one, its signal belongs here too, or the button goes stale.
    for (auto signal : {&EditorStore::addingZoomChanged, &EditorStore::croppingChanged,
                        &EditorStore::aimingIndexChanged, &EditorStore::canUndoChanged, &EditorStore::canRedoChanged})
        connect(&store_, signal, this, [this] { follow(); });
    // The chip is captured as a ThemedLabel because format_ is a plain QWidget, which has no
    // setText().
    connect(&store_, &EditorStore::settingsChanged, this,
            [this, chip] { chip->setText(QString::fromStdString(store_.formatLabel())); });
    // The signals report later changes only, so the starting state is read once by hand.
    follow();
}

// The optional is tested for holding a value, so aiming the zoom at index 0 counts as aiming.
bool StudioToolbar::moveActive() const { return !store_.addingZoom() && !store_.cropping() && !store_.aimingIndex(); }

void StudioToolbar::follow() {
    move_->setActive(moveActive());
    zoom_->setActive(store_.addingZoom() || store_.aimingIndex().has_value());
    crop_->setActive(store_.cropping());
    undo_->setEnabled(store_.canUndo());
    redo_->setEnabled(store_.canRedo());
}

// On a bar 1000 wide, a date of 200 and a badge of 92 make 200 + 8 + 92 = 300, so the group starts
// at 500 - 150 = 350 and the badge at 350 + 200 + 8 = 558.
double StudioToolbar::titleLeft() const {
    const double total = QFontMetricsF(titleFont()).horizontalAdvance(titleText()) + 8 + saved_->sizeHint().width();
    return width() / 2.0 - total / 2;
}

void StudioToolbar::placeBadge() {
    const QSize size = saved_->sizeHint();
    const double x = titleLeft() + QFontMetricsF(titleFont()).horizontalAdvance(titleText()) + 8;
    saved_->setGeometry(int(std::lround(x)), (height() - size.height()) / 2, size.width(), size.height());
    // The painted date moves together with the badge, so the bar has to repaint as well.
    update();
}

void StudioToolbar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeBadge();
}

QString StudioToolbar::titleText() const {
    return QFontMetricsF(titleFont()).elidedText(date_, Qt::ElideMiddle, kTitleWidth);
}

void StudioToolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens& t = Tokens::studioPalette();
    p.fillRect(rect(), t.card);

    // The title group, centred on the bar: the date is paint only (it takes
    // no clicks), the save badge beside it a widget of its own.
    const double x = titleLeft();
    p.setFont(titleFont());
    p.setPen(withOpacity(t.ink, 0.9));
    p.drawText(QRectF(x, 0, QFontMetricsF(titleFont()).horizontalAdvance(titleText()) + 1, height()),
               Qt::AlignVCenter | Qt::AlignLeft, titleText());

    p.fillRect(QRectF(0, height() - 1, width(), 1), withOpacity(Qt::black, 0.5));
}

}  // namespace vantrel
