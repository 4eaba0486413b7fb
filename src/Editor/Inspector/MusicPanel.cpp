/*
 * Builds the music and mix cards and keeps them in step with the store's settings. Tracks are
 * listed by group, with recorded ones checked for their file as the tiles are made. Clicks go to
 * the store, whose settingsChanged signal brings follow() to light the chosen tile, update the
 * flag toggles and hide what has no use without music. The sliders are bound to their fields
 * separately, so follow() touches only the visibility of the music volume.
 */
#include "Editor/Inspector/MusicPanel.h"

#include "Audio/BundledMusic.h"
#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/ThemedLabel.h"
#include "Design/VCard.h"
#include "Design/VOption.h"
#include "Design/VSlider.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/DetailTile.h"
#include "Editor/Inspector/PanelText.h"
#include "Editor/Inspector/ToolCard.h"
#include "Editor/Views/StoreBinding.h"

#include <QtWidgets/QVBoxLayout>

#include <cstdlib>
#include <filesystem>

namespace vantrel {

namespace {
// Serves two layouts: a track tile has a second line, so its content sits at the top with the
// symbol nudged by 2, while the "No music" tile has no detail and is centred.
DetailTileStyle trackStyle(const QString& symbol, bool centred) {
    DetailTileStyle s;
    s.symbol = symbol;
    s.symbolSize = 13;
    s.symbolFrame = 13;
    s.symbolNudge = centred ? 0 : 2;
    s.titleFont = DesignFonts::manrope(14, QFont::Medium);
    s.detailFont = DesignFonts::manrope(10, QFont::Normal);
    s.detailColor = [](const Tokens& t, bool on, const QColor&) {
        // The accent's text colour is used only on a lit tile outside the studio theme; in the
        // other cases the detail is ink, at the same 0.6 opacity.
        return withOpacity(on && !t.studio ? t.onAccent : t.ink, 0.6);
    };
    s.padding = QMarginsF(12, 10, 12, 10);
    s.spacing = 8;
    s.lineGap = 2;
    s.topAligned = !centred;
    return s;
}

// A toggle of one flag of the settings: one undo step per click.
VToggleButton* flagToggle(EditorStore& store, const QString& title, const QString& symbol, const QString& help,
                          bool EditorSettings::*flag) {
    // The member pointer lets one function serve several flags. The store is captured by reference
    // and must outlive the button. "Off" is only a starting text, which showFlag() replaces from
    // the settings.
    return new VToggleButton({title, symbol, QStringLiteral("Off"), false, help}, false,
                             [&store, flag] { store.edit([flag](EditorSettings& s) { s.*flag = !(s.*flag); }); });
}

// The file a recorded track is played from, when it is not installed (the
// synthesised tracks always are).
std::optional<std::string> missingFile(MusicTrack track) {
    const std::string_view raw = rawValue(track);
    // The "cc0-" prefix marks a recorded track, and its four characters are cut to get the file
    // stem: "cc0-abc" looks for "abc" and, if that is not found, returns "abc.m4a". A value
    // without the prefix returns nothing, meaning no file is missing.
    if (!raw.starts_with("cc0-")) return std::nullopt;
    const std::string_view stem = raw.substr(4);
    if (BundledMusic::url(stem)) return std::nullopt;
    return std::string(stem) + ".m4a";
}

// A folder as a user reads it: inside the home folder as "~/…".
QString shownFolder(const std::filesystem::path& folder) {
    // Without a folder there is no path to shorten, so a description takes its place.
    if (folder.empty()) return QStringLiteral("vantrel/music of your data folder");
    const QString path = QString::fromStdString(folder.string());
    const char* home = std::getenv("HOME");
    // An unset or empty HOME leaves the prefix empty, and the path is then shown in full.
    const QString prefix = home && *home ? QString::fromLocal8Bit(home) : QString();
    // The slash is part of the match so that only whole folder names count: with a home of
    // "/home/u", "/home/u/music" becomes "~/music" but "/home/u2/music" stays as it is. The size
    // test leaves out a home of "/".
    if (prefix.size() > 1 && path.startsWith(prefix + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(prefix.size());
    return path;
}

void showFlag(VToggleButton* toggle, bool on) {
    VToggleButton::Options o = toggle->options();
    const QString trailing = on ? QStringLiteral("On") : QStringLiteral("Off");
    // Options are set again only when the text differs, as follow() runs for every settings
    // change, not just for this flag.
    if (o.trailing != trailing) {
        o.trailing = trailing;
        toggle->setOptions(o);
    }
    toggle->setOn(on);
}
}  // namespace

// Shared by the volume sliders here, whose values are factors: 0.05 reads 5%, and a microphone at
// 2 reads 200%.
QString MusicPanel::volumeText(double value) { return QString::number(roundedWhole(value * 100)) + QLatin1Char('%'); }

MusicPanel::MusicPanel(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    VCard* music = toolCard(EditorTool::music, QStringLiteral("Music"), 10);
    music->addWidget(new VHint(
        QStringLiteral(
            "Background music under your recording. Plays in the editor preview and is mixed into the export."),
        11));
    auto* list = new QVBoxLayout;
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(6);
    bool anyMissing = false;
    for (MusicTrackGroup group : allCases<MusicTrackGroup>()) {
        auto* heading =
            new ThemedLabel(PanelText::q(rawValue(group)).toUpper(), DesignFonts::manrope(10, QFont::DemiBold),
                            [](const Tokens& t) { return withOpacity(t.ink, 0.55); });
        heading->setContentsMargins(0, group == MusicTrackGroup::classics ? 2 : 8, 0, 0);
        list->addWidget(heading);
        for (MusicTrack track : allCases<MusicTrack>()) {
            // The function needs its namespace because the loop variable of the same name hides
            // it. The none value is skipped here and gets its own tile after the groups.
            if (track == MusicTrack::none || vantrel::group(track) != group) continue;
            // A recorded track whose file is missing exports without music:
            // its tile says so before it is chosen.
            const std::optional<std::string> missing = missingFile(track);
            anyMissing = anyMissing || missing;
            // Either the warning with the file name to add or the track's usual hint; the tile
            // stays clickable in both cases.
            const QString detail = missing ? QStringLiteral("Not installed: exports without music until %1 is added")
                                                 .arg(QString::fromStdString(*missing))
                                           : PanelText::q(hint(track));
            auto* tile = new DetailTile(trackStyle(QStringLiteral("music.note"), false), PanelText::q(name(track)),
                                        detail, false, [this, track] { store_.pickMusic(track); });
            if (missing) tile->setAccessibleDescription(detail);
            tiles_[track] = tile;
            list->addWidget(tile);
        }
    }
    auto* none = new DetailTile(trackStyle(QStringLiteral("speaker.slash"), true), QStringLiteral("No music"),
                                QString(), false, [this] { store_.pickMusic(MusicTrack::none); });
    // Kept in the same map as the tracks, so follow() lights it by the same comparison.
    tiles_[MusicTrack::none] = none;
    auto* noneBox = new QVBoxLayout;
    noneBox->setContentsMargins(0, 8, 0, 0);
    noneBox->addWidget(none);
    list->addLayout(noneBox);
    list->addWidget(new VHint(QStringLiteral("Classics and Modern are real recordings released as CC0: free to use "
                                             "anywhere, even commercially, no credit needed."),
                              10));
    // Shown once for the whole list, if at least one track lacked its file. The check is made only
    // while the panel is built, so a file added later does not change these tiles.
    if (anyMissing)
        list->addWidget(new VHint(QStringLiteral("To add a recorded track, put its .m4a file in the folder %1, then "
                                                 "open the recording again.")
                                      .arg(shownFolder(BundledMusic::userFolder())),
                                  10));
    music->contentLayout()->addLayout(list);
    // The range starts at 0.05, so this slider cannot silence the music; choosing "No music" does
    // that.
    musicVolume_ =
        new VSliderRow(QStringLiteral("Music volume"), QString(), store.settings().musicVolume, 0.05, 0.7, 0.01);
    bindSliderRow(musicVolume_, store, field(&EditorSettings::musicVolume), volumeText);
    music->addWidget(musicVolume_);
    column->addWidget(music);

    VCard* mix = toolCard(EditorTool::music, QStringLiteral("Mix"), 8);
    // Only a recording with a microphone file of its own has two voices to balance.
    if (store.session().micURL()) {
        micVolume_ = new VSliderRow(QStringLiteral("Microphone"), QString(), store.settings().micVolume, 0, 2, 0.05);
        bindSliderRow(micVolume_, store, field(&EditorSettings::micVolume), volumeText);
        mix->addWidget(micVolume_);
        systemVolume_ =
            new VSliderRow(QStringLiteral("System audio"), QString(), store.settings().systemVolume, 0, 1.5, 0.05);
        bindSliderRow(systemVolume_, store, field(&EditorSettings::systemVolume), volumeText);
        mix->addWidget(systemVolume_);
    }
    level_ = flagToggle(store, QStringLiteral("Level my voice"), QStringLiteral("waveform.badge.magnifyingglass"),
                        QStringLiteral("Brings the voice to a broadcast level on export, never past clipping"),
                        &EditorSettings::loudnessNormalize);
    duck_ = flagToggle(
        store, QStringLiteral("Duck music under my voice"), QStringLiteral("arrow.down.right.and.arrow.up.left"),
        QStringLiteral("Music drops while you talk and comes back in the gaps"), &EditorSettings::musicDucking);
    transitions_ = flagToggle(store, QStringLiteral("Transition sounds"), QStringLiteral("wind"),
                              QStringLiteral("A soft whoosh at each cut, a pop as each animation lands"),
                              &EditorSettings::transitionSounds);
    mix->addWidget(level_);
    mix->addWidget(duck_);
    mix->addWidget(transitions_);
    mix->addWidget(new VHint(
        QStringLiteral("Levelling applies to the export; ducking and transition sounds play in the preview too."),
        10.5));
    column->addWidget(mix);

    connect(&store, &EditorStore::settingsChanged, this, [this] { follow(); });
    // Tiles and toggles were all built off, so this call gives them their first real state, after
    // the controls it uses exist.
    follow();
}

void MusicPanel::follow() {
    const EditorSettings& s = store_.settings();
    // Each tile is compared with the one stored track, so lighting the new choice also turns the
    // former one off.
    for (auto& [track, tile] : tiles_) tile->setOn(s.musicTrack == track);
    const bool music = s.musicTrack != MusicTrack::none;
    // Volume and ducking act on music alone, so they disappear without a track, while levelling
    // and transition sounds stay. Only the controls are hidden; their settings are kept for the
    // next track chosen.
    musicVolume_->setVisible(music);
    duck_->setVisible(music);
    showFlag(level_, s.loudnessNormalize);
    showFlag(duck_, s.musicDucking);
    showFlag(transitions_, s.transitionSounds);
}

}  // namespace vantrel
