/*
 * Edits two caption settings, the look and the highlight colour, and shows them as the store holds
 * them. The segmented control is bound to captionLook, and the colour well writes
 * captionHighlight. Neither updates the other widgets itself: follow() runs on settingsChanged and
 * decides from the stored settings whether the highlight row and the timings hint show, so a
 * change made elsewhere is handled the same way.
 */
#include "Editor/Inspector/CaptionLookPicker.h"

#include "Design/ColorWell.h"
#include "Design/KeyCap.h"
#include "Design/ThemedLabel.h"
#include "Design/VSegmented.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/PanelText.h"
#include "Editor/Inspector/ToolCard.h"
#include "Editor/Views/StoreBinding.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace vantrel {

QString CaptionLookPicker::lookName(CaptionLook look) {
    switch (look) {
        case CaptionLook::pill: return QStringLiteral("Box");
        case CaptionLook::clean: return QStringLiteral("Clean");
        case CaptionLook::karaoke: return QStringLiteral("Karaoke");
        case CaptionLook::bold: return QStringLiteral("Bold");
        case CaptionLook::minimal: return QStringLiteral("Minimal");
    }
    return {};
}

// The well shows this value while captionHighlight is unset, and showing it stores nothing. Going
// from bold to karaoke without a stored colour therefore moves the well from #3dff8a to #ffd400,
// while a stored colour stays the same for both.
QString CaptionLookPicker::defaultHighlight(CaptionLook look) {
    if (look == CaptionLook::bold) return QStringLiteral("#3dff8a");
    if (look == CaptionLook::karaoke) return QStringLiteral("#ffd400");
    return {};
}

CaptionLookPicker::CaptionLookPicker(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(fieldHeading(QStringLiteral("Look")));

    std::vector<VSegmented::Option> options;
    // The option's value is the look as an integer, which the binding below casts back, so the two
    // conversions must stay matched.
    for (CaptionLook look : allCases<CaptionLook>()) options.push_back({QVariant(int(look)), lookName(look)});
    looks_ = new VSegmented(options, QVariant(int(store.settings().captionLook)), 30);
    looks_->setAccessibleName(QStringLiteral("Caption look"));
    bindSegmented(looks_, store,
                  {[](const EditorSettings& s) { return QVariant(int(s.captionLook)); },
                   [](EditorSettings& s, const QVariant& v) { s.captionLook = CaptionLook(v.toInt()); }});
    column->addWidget(looks_);

    highlightRow_ = new QWidget;
    auto* row = plainRow(6);
    highlightRow_->setLayout(row);
    row->addWidget(fieldHeading(QStringLiteral("Spoken word")));
    row->addStretch(1);
    // Starts without a colour; follow() fills it in once a look marks words.
    well_ = new ColorWell(QString(), 44, 28, [this](const QString& hex) {
        store_.edit([&](EditorSettings& s) { s.captionHighlight = hex.toStdString(); });
    });
    well_->setAccessibleName(QStringLiteral("Spoken word color"));
    row->addWidget(well_);
    column->addWidget(highlightRow_);

    hint_ = new VHint(QStringLiteral("Word-by-word looks need word timings: use Auto caption or AI Edit."), 10.5);
    column->addWidget(hint_);

    connect(&store, &EditorStore::settingsChanged, this, [this] { follow(); });
    // The signal reports later changes only, so the first state is set by hand.
    follow();
}

void CaptionLookPicker::follow() {
    const EditorSettings& s = store_.settings();
    const bool marksWords = s.captionLook == CaptionLook::karaoke || s.captionLook == CaptionLook::bold;
    highlightRow_->setVisible(marksWords);
    if (marksWords)
        well_->setColorText(s.captionHighlight ? PanelText::q(*s.captionHighlight) : defaultHighlight(s.captionLook));
    // An empty caption list has no word timings either.
    const bool timed =
        std::any_of(s.captions.begin(), s.captions.end(), [](const CaptionSegment& c) { return c.words.has_value(); });
    // One caption with a words value is enough to hide the hint, even if the others have none. The
    // pill look never shows it.
    hint_->setVisible(s.captionLook != CaptionLook::pill && !timed);
}

}  // namespace vantrel
