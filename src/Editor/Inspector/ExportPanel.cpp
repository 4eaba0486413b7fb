/*
 * Builds the export tool's cards for format, quality, watermark and the export button, and keeps
 * them matched to the settings. Tiles and the watermark toggle only edit the settings through the
 * store; follow() then redraws their state when the store signals settingsChanged. The export
 * button is different: it changes no setting and just calls the function handed in by the owner.
 * The tiles are kept in maps keyed by enum value, which lets follow() compare each key with the
 * stored choice.
 */
#include "Editor/Inspector/ExportPanel.h"

#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/ThemedLabel.h"
#include "Design/VBtn.h"
#include "Design/VCard.h"
#include "Design/VOption.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/PanelText.h"
#include "Design/Paragraph.h"
#include "Editor/Inspector/ToolCard.h"
#include "Editor/Views/ExportButtonHelp.h"
#include "Timeline/FormatClock.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

namespace {
// A tile's label: its title in Manrope 12 medium, centred, 6 points above and below.
QLabel* tileLabel(const QString& title) {
    auto* label = new QLabel(title);
    label->setFont(DesignFonts::manrope(12, QFont::Medium));
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(0, 6, 0, 6);
    return label;
}
}  // namespace

// The length is where the last piece ends in the output, so the pieces must be in output order. A
// last piece starting at 4 and lasting 2.5 gives 6.5. With no pieces the length is 0, and the
// check also keeps back() from being called on an empty list.
QString ExportPanel::summaryText(const EditorStore& store) {
    const auto& pieces = store.clock().pieces;
    const double length = pieces.empty() ? 0 : pieces.back().outStart + pieces.back().outLen;
    return PanelText::q(formatClock(length)) + PanelText::dot() + PanelText::q(store.formatLabel());
}

ExportPanel::ExportPanel(EditorStore& store, std::function<void()> onExport, QWidget* parent)
    : QWidget(parent), store_(store), onExport_(std::move(onExport)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Format.
    VCard* format = toolCard(EditorTool::export_, QStringLiteral("Format"), 10);
    auto* formatRow = plainRow(6);
    struct FormatTile {
        ExportFormat format;
        const char* title;
        const char* help;
    };
    for (const FormatTile& f : {FormatTile{ExportFormat::mp4, "MP4", "Full quality, with audio"},
                                FormatTile{ExportFormat::gif, "GIF", "For READMEs & PRs"}}) {
        // A copy for the click handler to capture, since f refers to a temporary list that is gone
        // after the loop.
        const ExportFormat value = f.format;
        auto* tile = new VOption(
            false, 6, [this, value] { store_.edit([&](EditorSettings& s) { s.exportFormat = value; }); },
            tileLabel(QString::fromUtf8(f.title)));
        tile->setToolTip(QString::fromUtf8(f.help));
        // follow() lights tiles through this map, so a tile left out of it would never show as
        // selected.
        formats_[value] = tile;
        formatRow->addWidget(tile);
    }
    format->contentLayout()->addLayout(formatRow);
    // Kept as a member because follow() shows it only while GIF is the chosen format.
    gifHint_ =
        new VHint(QStringLiteral("15fps, up to 960px wide, no audio. Keep it short \u2014 GIFs get big fast."), 11);
    format->addWidget(gifHint_);
    column->addWidget(format);

    // Export Quality.
    quality_ = toolCard(EditorTool::export_, QStringLiteral("Export Quality"), 10);
    auto* resolutionRow = plainRow(6);
    struct ResolutionTile {
        ExportResolution resolution;
        const char* title;
    };
    for (const ResolutionTile& r :
         {ResolutionTile{ExportResolution::p720, "720p"}, ResolutionTile{ExportResolution::p1080, "1080p"},
          ResolutionTile{ExportResolution::p1440, "2K"}, ResolutionTile{ExportResolution::p4k, "4K"}}) {
        const ExportResolution value = r.resolution;
        auto* tile = new VOption(
            false, 6, [this, value] { store_.edit([&](EditorSettings& s) { s.exportResolution = value; }); },
            tileLabel(QString::fromUtf8(r.title)));
        tile->setToolTip(QString::fromUtf8(r.title));
        resolutions_[value] = tile;
        resolutionRow->addWidget(tile);
    }
    quality_->contentLayout()->addLayout(resolutionRow);
    sharpHint_ = new VHint(
        QStringLiteral(
            "Sharper text, bigger file, slower export \u2014 worth it if the source is a high-resolution capture."),
        11);
    quality_->addWidget(sharpHint_);
    column->addWidget(quality_);

    // Watermark.
    VCard* mark = toolCard(EditorTool::export_, QStringLiteral("Watermark"), 10);
    auto* markRow = plainRow(8);
    // Starts as "Visible" and on, whatever the setting is; follow() corrects both the word and the
    // state before the constructor returns.
    watermark_ =
        new VToggleButton({QStringLiteral("Visible"), std::nullopt, std::nullopt, true, std::nullopt}, true,
                          [this] { store_.edit([](EditorSettings& s) { s.watermarkEnabled = !s.watermarkEnabled; }); });
    markRow->addWidget(watermark_);
    mark->contentLayout()->addLayout(markRow);
    watermarkHint_ =
        new VHint(QStringLiteral("\u201cMade with Vantrel\u201d appears at the bottom-right of the video."), 10);
    mark->addWidget(watermarkHint_);
    column->addWidget(mark);

    // Ready?
    VCard* ready = toolCard(EditorTool::export_, QStringLiteral("Ready?"), 10);
    auto* note =
        new Paragraph(QStringLiteral("Exports render on this computer, faster than real time. Nothing is uploaded."),
                      DesignFonts::manrope(13, QFont::Normal), [](const Tokens& t) { return t.muted; });
    ready->addWidget(note);
    summary_ =
        new ThemedLabel(QString(), DesignFonts::geistMono(11, QFont::DemiBold), [](const Tokens& t) { return t.ink; });
    ready->addWidget(summary_);
    // Why the button below makes no file while every clip is deleted.
    refusal_ = new VHint(QString::fromLatin1(EditorStore::nothingToExport), 11);
    ready->addWidget(refusal_);
    VBtn::Options button;
    button.title = QStringLiteral("Export video");
    button.systemImage = QStringLiteral("arrow.down.to.line");
    button.variant = VButtonVariant::ink;
    button.size = VButtonSize::lg;
    button.fullWidth = true;
    // The owner may pass an empty function, and calling an empty std::function would throw, hence
    // the check at each click.
    export_ = new VBtn(button, [this] {
        if (onExport_) onExport_();
    });
    // follow() never touches the button, only the hint above it, so the button's own reaction to a
    // refusal is left to this call.
    followExportRefusal(*export_, store_, std::nullopt);
    // A layout of its own, just to put 4 extra points above the button.
    auto* buttonBox = new QVBoxLayout;
    buttonBox->setContentsMargins(0, 4, 0, 0);
    buttonBox->addWidget(export_);
    ready->contentLayout()->addLayout(buttonBox);
    column->addWidget(ready);

    // Later changes arrive through the signal, and the direct call sets the first state. It has to
    // stay at the end because follow() uses all the members assigned above, without null checks.
    connect(&store, &EditorStore::settingsChanged, this, [this] { follow(); });
    follow();
}

// Reads the store and writes only to widgets, so it can run after any change, however small.
void ExportPanel::follow() {
    const EditorSettings& s = store_.settings();
    // Each key is compared with the one stored value, so picking a tile also turns the previous
    // one off.
    for (auto& [f, tile] : formats_) tile->setOn(s.exportFormat == f);
    for (auto& [r, tile] : resolutions_) tile->setOn(s.exportResolution == r);
    const bool gif = s.exportFormat == ExportFormat::gif;
    gifHint_->setVisible(gif);
    // Resolution does not apply to GIF, so the card goes away, but the stored resolution is left
    // alone and shows again on return to MP4.
    quality_->setVisible(!gif);
    // Set from the resolution alone. While GIF is chosen the hint stays out of sight anyway,
    // because the card around it is hidden.
    sharpHint_->setVisible(s.exportResolution == ExportResolution::p1440 ||
                           s.exportResolution == ExportResolution::p4k);
    VToggleButton::Options o = watermark_->options();
    o.title = s.watermarkEnabled ? QStringLiteral("Visible") : QStringLiteral("Hidden");
    // The options are set again only when the word changes, not on each unrelated settings change.
    if (o.title != watermark_->options().title) watermark_->setOptions(o);
    watermark_->setOn(s.watermarkEnabled);
    watermarkHint_->setVisible(s.watermarkEnabled);
    // Worked out afresh each time, since the format label and the length both come from the store.
    summary_->setText(summaryText(store_));
    // The hint's text was fixed at construction; here only its visibility follows whether the
    // store gives a refusal.
    refusal_->setVisible(store_.exportRefusal().has_value());
}

}  // namespace vantrel
