#pragma once
// The background tool: saved looks, the canvas around the video (a preset
// colour or gradient, a custom colour typed or picked, two picked gradient
// ends, a built-in wallpaper), a pattern over it with its strength, and the
// padding that decides how much of it shows.
#include "Model/EditorEnums.h"
#include "Model/EditorSettings.h"

#include <QtWidgets/QWidget>

#include <map>
#include <vector>

namespace vantrel {

class ColorWell;
class EditorStore;
class SavedLooksCard;
class ThemedLabel;
class VOption;
class VSlider;
class VSliderRow;
class VSwatchTile;
class VTextField;
struct BackgroundPreset;

class BackgroundPanel : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundPanel(EditorStore& store, QWidget* parent = nullptr);

    // A preset's tile is selected when the background is no wallpaper and both
    // gradient ends match the preset's (in either case).
    static bool presetSelected(const EditorSettings& s, const BackgroundPreset& preset);
    // What a typed colour must be to apply: "#" and six hexadecimal digits.
    static bool acceptsTypedColor(const QString& text);
    // The colour the custom box starts from: the solid colour, else the first gradient end.
    static std::string baseColor(const EditorSettings& s);
    static QString paddingText(double padding);
    static QString strengthText(double opacity);

    SavedLooksCard* looksCard() const { return looks_; }
    // Tiles in display order.
    const std::vector<std::pair<const BackgroundPreset*, VSwatchTile*>>& presetTiles() const { return presets_; }
    VSwatchTile* wallpaperTile(WallpaperID id) const { return wallpapers_.at(id); }
    VOption* patternOption(PatternKind kind) const { return patterns_.at(kind); }
    VSliderRow* strengthRow() const { return strength_; }
    ColorWell* customWell() const { return customWell_; }
    ColorWell* fromWell() const { return fromWell_; }
    ColorWell* toWell() const { return toWell_; }
    VTextField* hexField() const { return hexField_; }
    QString hexDraft() const { return hexDraft_; }
    QWidget* gradientPreview() const { return preview_; }
    ThemedLabel* paddingValue() const { return paddingValue_; }
    VSlider* paddingSlider() const { return paddingSlider_; }
    VOption* paddingOption(int index) const { return paddingOptions_.at(size_t(index)); }

private:
    QWidget* makeBackgroundCard();
    QWidget* makeCustomColorBox();
    QWidget* makePaddingCard();
    void follow();
    void typed(const QString& text);

    EditorStore& store_;
    QString hexDraft_;
    SavedLooksCard* looks_;
    std::vector<std::pair<const BackgroundPreset*, VSwatchTile*>> presets_;
    std::map<WallpaperID, VSwatchTile*> wallpapers_;
    std::map<PatternKind, VOption*> patterns_;
    VSliderRow* strength_ = nullptr;
    ColorWell* customWell_ = nullptr;
    ColorWell* fromWell_ = nullptr;
    ColorWell* toWell_ = nullptr;
    VTextField* hexField_ = nullptr;
    QWidget* preview_ = nullptr;
    ThemedLabel* paddingValue_ = nullptr;
    VSlider* paddingSlider_ = nullptr;
    std::vector<VOption*> paddingOptions_;
};

}  // namespace vantrel
