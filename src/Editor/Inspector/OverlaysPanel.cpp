/*
 * Stacks three cards: the style shared by the overlays, a grid of buttons that add one at the
 * playhead, and the list of those present. The controls write to the store, and its
 * settingsChanged signal leads to follow(), which updates the accent, the title count and the
 * list. List rows are keyed by overlay id and looked up again in the settings on each update, so
 * no overlay data is kept here. A change of selection only refreshes the rows.
 */
#include "Editor/Inspector/OverlaysPanel.h"

#include "Design/ColorWell.h"
#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/KeyedRowList.h"
#include "Design/ThemedLabel.h"
#include "Design/VCard.h"
#include "Design/VOption.h"
#include "Design/VSegmented.h"
#include "Design/VSlider.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/OverlayRow.h"
#include "Editor/Inspector/PanelText.h"
#include "Design/SymbolGlyph.h"
#include "Editor/Inspector/ToolCard.h"
#include "Editor/Views/StoreBinding.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace vantrel {

using PanelText::q;

namespace {
// The pointer leads into the settings' own vector, so it is good only until the overlays change.
// Callers use it at once and must handle null for an unknown id.
const OverlayItem* findOverlay(const EditorSettings& s, const std::string& id) {
    for (const OverlayItem& o : s.overlays)
        if (o.id == id) return &o;
    return nullptr;
}

// A label that asks for its tile's full height, whatever its content needs.
class TileLabel : public QWidget {
public:
    // Only the height of the two hints is replaced; the width still comes from the layout inside.
    explicit TileLabel(int height) : height_(height) {}
    QSize sizeHint() const override { return {QWidget::sizeHint().width(), height_}; }
    QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), height_}; }

private:
    int height_;
};

// An add button's label: the kind's symbol and name on one line, 30 points high.
QWidget* addLabel(OverlayKind kind) {
    auto* label = new TileLabel(30);
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    // The tile gives its label its foreground colour.
    row->addWidget(new SymbolGlyph(q(symbol(kind)), 11,
                                   [label](const Tokens&) { return label->palette().color(QPalette::WindowText); }));
    auto* text = new QLabel(q(vantrel::label(kind)));
    text->setFont(DesignFonts::manrope(11.5, QFont::Medium));
    text->setMinimumWidth(10);
    // With its width hint ignored and a minimum of 10, a long name cannot widen its column; the
    // text is cut off instead.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text, 1);
    label->setFixedHeight(30);
    label->setAccessibleName(q(vantrel::label(kind)));
    return label;
}

QString sizeText(double scale) { return PanelText::fixed(scale * 100, 0) + QLatin1Char('%'); }
QString entranceText(double seconds) { return PanelText::fixed(seconds, 2) + QLatin1Char('s'); }
}  // namespace

// Sorts positions rather than overlays, leaving the stored order as it is. The sort is stable, so
// equal starts keep their stored order: a at 5, b at 2 and c at 5 give b, a, c. This keeps rows
// from swapping places between refreshes.
std::vector<std::string> OverlaysPanel::listOrder(const std::vector<OverlayItem>& overlays) {
    std::vector<size_t> order(overlays.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return overlays[a].startTime < overlays[b].startTime; });
    std::vector<std::string> ids;
    ids.reserve(order.size());
    for (size_t i : order) ids.push_back(overlays[i].id);
    return ids;
}

OverlaysPanel::OverlaysPanel(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Style.
    VCard* style = toolCard(EditorTool::overlays, QStringLiteral("Overlay style"), 10);
    std::vector<VSegmented::Option> themes;
    for (OverlayTheme t : allCases<OverlayTheme>()) {
        QString name = q(rawValue(t));
        // Writes to the first character, so each theme's raw value must not be empty.
        name[0] = name[0].toUpper();
        themes.push_back({QVariant(int(t)), name});
    }
    // The option values are the enum's integers. The getter and setter below must use the same
    // conversion, or the selected segment would not be found.
    themes_ = new VSegmented(themes, QVariant(int(store.settings().overlayStyle.theme)), 30);
    themes_->setAccessibleName(QStringLiteral("Overlay theme"));
    bindSegmented(themes_, store,
                  {[](const EditorSettings& s) { return QVariant(int(s.overlayStyle.theme)); },
                   [](EditorSettings& s, const QVariant& v) { s.overlayStyle.theme = OverlayTheme(v.toInt()); }});
    style->addWidget(themes_);
    auto* accentRow = plainRow(6);
    accentRow->addWidget(fieldHeading(QStringLiteral("Accent")));
    accentRow->addStretch(1);
    // The accent has no binding helper like the other style controls: this callback stores the
    // colour, and follow() brings later changes back into the well.
    accent_ = new ColorWell(q(store.settings().overlayStyle.accent), 44, 28, [this](const QString& hex) {
        store_.edit([&](EditorSettings& s) { s.overlayStyle.accent = hex.toStdString(); });
    });
    accent_->setAccessibleName(QStringLiteral("Overlay accent color"));
    accentRow->addWidget(accent_);
    style->contentLayout()->addLayout(accentRow);
    size_ = new VSliderRow(QStringLiteral("Size"), QString(), store.settings().overlayStyle.scale, 0.7, 1.4, 0.05);
    bindSliderRow(size_, store,
                  {[](const EditorSettings& s) { return s.overlayStyle.scale; },
                   [](EditorSettings& s, const double& v) { s.overlayStyle.scale = v; }},
                  sizeText);
    style->addWidget(size_);
    entrance_ = new VSliderRow(QStringLiteral("Entrance"), QString(), store.settings().overlayStyle.enterSeconds, 0.2,
                               0.9, 0.05);
    bindSliderRow(entrance_, store,
                  {[](const EditorSettings& s) { return s.overlayStyle.enterSeconds; },
                   [](EditorSettings& s, const double& v) { s.overlayStyle.enterSeconds = v; }},
                  entranceText);
    style->addWidget(entrance_);
    column->addWidget(style);

    // Add at playhead.
    VCard* add = toolCard(EditorTool::overlays, QStringLiteral("Add at playhead"), 8);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // Fills the grid row by row in enum order: the fifth kind has i = 4 and lands in row 2, column
    // 0, both counted from zero.
    int i = 0;
    for (OverlayKind kind : allCases<OverlayKind>()) {
        auto* button = new VOption(
            false, 6, [this, kind] { store_.addOverlay(kind); }, addLabel(kind));
        // Has the tile announced as a button, because a press adds an overlay and does not pick a
        // lasting option.
        button->setAccessibleRole(QAccessible::Button);
        button->setMinimumWidth(10);
        adds_[kind] = button;
        grid->addWidget(button, i / 2, i % 2);
        ++i;
    }
    // Equal stretch shares spare width evenly between the columns, and the small minimum widths
    // let both shrink in a narrow panel.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    add->contentLayout()->addLayout(grid);
    column->addWidget(add);

    // On the timeline.
    list_ = toolCard(EditorTool::overlays, QString(), 8);
    empty_ = new VHint(QStringLiteral("Nothing yet. Run AI Edit, or add one above at the playhead."), 11);
    list_->addWidget(empty_);
    KeyedRowList::Rows rows;
    // The overlay is looked up when the row is made, and an id without one gives nullptr. The
    // selection is passed in as well, so a row made for the selected overlay starts with its
    // editor open.
    rows.make = [this](const std::string& id) -> QWidget* {
        const OverlayItem* o = findOverlay(store_.settings(), id);
        return o ? new OverlayRow(store_, *o, store_.selectedOverlayID() == id) : nullptr;
    };
    // An id that is no longer in the settings leaves the row as it was. The cast relies on make()
    // creating nothing but OverlayRow widgets.
    rows.update = [this](QWidget* row, const std::string& id) {
        if (const OverlayItem* o = findOverlay(store_.settings(), id))
            static_cast<OverlayRow*>(row)->display(*o, store_.selectedOverlayID() == id);
    };
    rows.estimatedHeight = 60;
    rows_ = new KeyedRowList(rows, 8);
    list_->addWidget(rows_);
    column->addWidget(list_);

    connect(&store, &EditorStore::settingsChanged, this, [this] { follow(); });
    // Selecting changes neither the ids nor their order, so a refresh is enough to close one
    // editor and open another.
    connect(&store, &EditorStore::selectedOverlayIDChanged, this, [this] { rows_->refresh(); });
    // The list's title, the hint's visibility and the first set of rows come from this call, so it
    // has to follow the creation of all of them.
    follow();
}

// The cast is valid for the same reason as in the update callback.
OverlayRow* OverlaysPanel::row(const std::string& id) const { return static_cast<OverlayRow*>(rows_->row(id)); }

// Reads everything from the settings and so may run at any time. The hint and the rows are shown
// in turn, never together.
void OverlaysPanel::follow() {
    const EditorSettings& s = store_.settings();
    accent_->setColorText(q(s.overlayStyle.accent));
    list_->setTitle(QStringLiteral("On the timeline (") + QString::number(s.overlays.size()) + QLatin1Char(')'));
    empty_->setVisible(s.overlays.empty());
    rows_->setVisible(!s.overlays.empty());
    // Adding, removing or moving an overlay past another in time changes this list. A nudge that
    // keeps the order leaves it equal, and the rows are then only refreshed.
    std::vector<std::string> ids = listOrder(s.overlays);
    // Kept rows are brought up to date either way.
    if (ids != rows_->ids()) rows_->setIds(std::move(ids));
    else rows_->refresh();
}

}  // namespace vantrel
