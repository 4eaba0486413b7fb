/*
 * Builds the zoom tool's two cards and keeps them in step with the store. The controls change
 * nothing here themselves: they call the store, whose signals lead back to followMarkers() for the
 * settings or followModes() for adding, aiming and selection. Rows are keyed by marker id, so an
 * edit to a marker refreshes its row in place, and only a change in the sequence of ids rebuilds
 * the list. Before such a change, handOnFocus() moves the keyboard focus out of a row about to go.
 */
#include "Editor/Inspector/ZoomPanel.h"

#include "Design/InspectorAction.h"
#include "Design/KeyboardFocus.h"
#include "Design/KeyCap.h"
#include "Design/KeyedRowList.h"
#include "Design/VCard.h"
#include "Design/VOption.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/CappedScrollArea.h"
#include "Editor/Inspector/ToolCard.h"
#include "Editor/Inspector/ZoomRow.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <optional>

namespace vantrel {

namespace {

struct AutoZoomSwitch {
    bool enabled;
    QString help;
};

// Automatic zoom starts a zoom at a click or a key press, and a scroll only
// keeps a running one on: the switch is there for a take with clicks or
// typing, and says what it follows in this take.
AutoZoomSwitch autoZoomSwitch(const VantrelMeta& meta) {
    const bool clicks = !meta.clickTimestamps.empty();
    const bool keys = meta.keyTimestamps && !meta.keyTimestamps->empty();
    const bool scrolls = meta.scrollTimestamps && !meta.scrollTimestamps->empty();
    // Scrolls alone leave the switch off, but get their own explanation, since something was
    // recorded.
    if (!clicks && !keys)
        return {false, scrolls ? QStringLiteral("Only scrolls were recorded in this video; a zoom starts at a click or "
                                                "a key press")
                               : QStringLiteral("No clicks, key presses or scrolls were recorded in this video")};
    // With clicks, keys and scrolls all present this reads "Generate zooms at every recorded click
    // and key press; scrolling keeps a zoom on".
    QString help = QStringLiteral("Generate zooms at every recorded ");
    help += clicks && keys ? QStringLiteral("click and key press")
            : clicks       ? QStringLiteral("click")
                           : QStringLiteral("key press");
    if (scrolls) help += QStringLiteral("; scrolling keeps a zoom on");
    return {true, help};
}

}  // namespace

ZoomPanel::ZoomPanel(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    VCard* effects = toolCard(EditorTool::zoom, QStringLiteral("Zoom Effects"), 10);
    InspectorAction::Options o;
    o.title = QStringLiteral("Add zoom at playhead");
    o.systemImage = QStringLiteral("plus.magnifyingglass");
    o.soft = true;
    add_ = new InspectorAction(o, [this] {
        // Re-aiming is dropped first, so that adding a zoom does not begin with a row still marked
        // as aimed.
        store_.setAimingIndex(std::nullopt);
        store_.toggleAddingZoom();
    });
    add_->setEnabled(store_.duration() > 0);
    effects->addWidget(add_);
    addHint_ = new VHint(QString(), 10);
    effects->addWidget(addHint_);

    KeyedRowList::Rows rows;
    // The list knows only ids, so the marker and its position are looked up when a row is made. An
    // id with no marker gets an empty widget, because the list needs some widget back.
    rows.make = [this](const std::string& id) -> QWidget* {
        const auto& markers = store_.settings().zoomMarkers;
        for (size_t i = 0; i < markers.size(); ++i)
            if (markers[i].id == id) return new ZoomRow(store_, markers[i], int(i));
        return new QWidget;
    };
    // Only made rows are brought up to date: a few, however long the list.
    rows.update = [this](QWidget* w, const std::string& id) {
        const auto& markers = store_.settings().zoomMarkers;
        for (size_t i = 0; i < markers.size(); ++i)
            if (markers[i].id == id) return static_cast<ZoomRow*>(w)->showMarker(markers[i], int(i));
    };
    rows.estimatedHeight = 86;
    rows_ = new KeyedRowList(std::move(rows), 8);
    scroll_ = new CappedScrollArea(rows_, 224);
    effects->addWidget(scroll_);
    column->addWidget(effects);

    VCard* automatic = toolCard(EditorTool::zoom, QStringLiteral("Auto zoom"), 10);
    // Worked out once, from what the session recorded; later settings changes touch only the
    // On/Off text and the state of the button.
    const AutoZoomSwitch why = autoZoomSwitch(store_.session().meta);
    auto_ = new VToggleButton(
        {QStringLiteral("Auto zoom on clicks"), QStringLiteral("sparkles"), QStringLiteral("Off"), false, why.help},
        false, [this] { store_.toggleAutoZoom(); });
    auto_->setEnabled(why.enabled);
    automatic->addWidget(auto_);
    automatic->addWidget(new VHint(
        QStringLiteral("Turns every recorded click and burst of typing into a zoom. Manual zooms stay put."), 11));
    column->addWidget(automatic);

    connect(&store_, &EditorStore::settingsChanged, this, [this] { followMarkers(); });
    // These three signals have the same signature, so one loop can connect them all to the same
    // handler.
    for (auto signal :
         {&EditorStore::addingZoomChanged, &EditorStore::aimingIndexChanged, &EditorStore::selectedMarkerIDChanged})
        connect(&store_, signal, this, [this] { followModes(); });
    // Both run once by hand, as the store signals only later changes and the panel must start from
    // its present state.
    followMarkers();
    followModes();
}

// The cast gives null both for a row not made yet and for the empty placeholder widget.
ZoomRow* ZoomPanel::row(const std::string& id) const { return qobject_cast<ZoomRow*>(rows_->row(id)); }

// Must run while the list still holds the old ids and rows: it finds the row containing the focus
// and looks for a neighbour among the old ids that is also in the new ones.
void ZoomPanel::handOnFocus(const std::vector<std::string>& ids) {
    QWidget* focus = QApplication::focusWidget();
    const std::vector<std::string> before = rows_->ids();
    const auto stays = [&](const std::string& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    for (size_t i = 0; i < before.size(); ++i) {
        QWidget* row = rows_->row(before[i]);
        if (!row || !focus || !row->isAncestorOf(focus) || stays(before[i])) continue;
        // The focus goes to the next zoom that stays, else the one before,
        // before its row goes: the rescue would land on a remove button.
        std::optional<std::string> neighbour;
        // With old ids a, b, c, d, new ids a, d and the focus in b, c is passed over and d is
        // taken. Were d gone too, the backward search would give a.
        for (size_t j = i + 1; !neighbour && j < before.size(); ++j)
            if (stays(before[j])) neighbour = before[j];
        // The test lowers j before the body runs, so the search starts at i - 1 and ends after 0
        // without the unsigned index wrapping.
        for (size_t j = i; !neighbour && j-- > 0;)
            if (stays(before[j])) neighbour = before[j];
        // The neighbour may be a zoom without a made row, so it is asked for through reveal()
        // rather than row().
        auto* next = neighbour ? qobject_cast<ZoomRow*>(rows_->reveal(*neighbour)) : nullptr;
        KeyboardFocus::passFocus(focus, next ? next->jumpButton() : nullptr);
        // The focus sits in one row at most, so no later row needs checking.
        return;
    }
}

void ZoomPanel::followMarkers() {
    const auto& markers = store_.settings().zoomMarkers;
    std::vector<std::string> ids;
    ids.reserve(markers.size());
    for (const ZoomMarker& m : markers) ids.push_back(m.id);
    // Order counts in this comparison: the same ids in a new order also go through setIds(). Equal
    // lists can still hide a changed time or amount, hence the refresh in the other branch.
    if (ids != rows_->ids()) {
        // Has to come before setIds(), which takes the ids by move and may remove the focused row.
        handOnFocus(ids);
        rows_->setIds(std::move(ids));
    } else {
        rows_->refresh();
    }
    scroll_->setVisible(!markers.empty());

    const bool on = store_.settings().autoZoomEnabled;
    VToggleButton::Options o = auto_->options();
    const QString trailing = on ? QStringLiteral("On") : QStringLiteral("Off");
    // This handler runs on every settings change, so the options are set again only when the text
    // differs.
    if (o.trailing != trailing) {
        o.trailing = trailing;
        auto_->setOptions(o);
    }
    auto_->setOn(on);
}

// Switches the add button and its hint between the idle and the waiting-for-a-click wording, then
// refreshes the rows.
void ZoomPanel::followModes() {
    const bool adding = store_.addingZoom();
    InspectorAction::Options o = add_->options();
    o.title = adding ? QStringLiteral("Click on preview\u2026") : QStringLiteral("Add zoom at playhead");
    o.active = adding;
    if (o.title != add_->options().title || o.active != add_->options().active) add_->setOptions(o);
    addHint_->setText(adding ? QStringLiteral("Click anywhere on the preview to drop the zoom focus. Defaults to 30% "
                                              "zoom for 5 seconds.")
                             : QStringLiteral("Pause where you want to zoom in, click the button, then click the spot "
                                              "in the preview. Drag the marker on the timeline to fine-tune."));
    // The rows read the aimed index and the selected id from the store, so their highlights change
    // here although no marker did.
    rows_->refresh();
}

}  // namespace vantrel
