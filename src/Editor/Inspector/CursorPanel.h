#pragma once
// The cursor tool: the smooth drawn cursor (style, playfulness, colour,
// size), click sounds, and, while a fixed aspect follows the cursor, where in
// the frame the followed cursor is held.
#include "Model/EditorEnums.h"

#include <QtWidgets/QWidget>

#include <map>
#include <vector>

namespace vantrel {

class CursorStyleGlyph;
class EditorStore;
class ThemedLabel;
class VCard;
class VColorDot;
class VOption;
class VSlider;
class VSliderRow;
class VToggleButton;

class CursorPanel : public QWidget {
    Q_OBJECT
public:
    explicit CursorPanel(EditorStore& store, QWidget* parent = nullptr);

    static QString playfulnessText(double playfulness);
    static QString sizeText(double scale);
    static QString anchorText(double fraction);

    VToggleButton* smoothToggle() const { return smooth_; }
    // The style, playfulness, colour and size controls with their hint.
    QWidget* details() const { return details_; }
    VOption* styleOption(CursorStyle s) const { return styles_.at(s); }
    CursorStyleGlyph* styleGlyph(CursorStyle s) const { return glyphs_.at(s); }
    ThemedLabel* playfulnessLabel() const { return playfulnessLabel_; }
    VSlider* playfulnessSlider() const { return playfulness_; }
    VColorDot* colorDot(int index) const { return dots_.at(size_t(index)); }
    VSliderRow* sizeRow() const { return size_; }
    VToggleButton* clickSoundsToggle() const { return clicks_; }
    VCard* calibrationCard() const { return calibration_; }
    VOption* anchorOption(CursorAnchorPreset p) const { return anchors_.at(p); }
    QWidget* customAnchor() const { return custom_; }
    VSliderRow* anchorXRow() const { return anchorX_; }
    VSliderRow* anchorYRow() const { return anchorY_; }

private:
    VOption* makeAnchorOption(CursorAnchorPreset preset, const QString& title, const QString& badge);
    void follow();

    EditorStore& store_;
    VToggleButton* smooth_;
    QWidget* details_;
    std::map<CursorStyle, VOption*> styles_;
    std::map<CursorStyle, CursorStyleGlyph*> glyphs_;
    ThemedLabel* playfulnessLabel_;
    VSlider* playfulness_;
    std::vector<VColorDot*> dots_;
    VSliderRow* size_;
    VToggleButton* clicks_;
    VCard* calibration_;
    std::map<CursorAnchorPreset, VOption*> anchors_;
    QWidget* custom_;
    VSliderRow* anchorX_;
    VSliderRow* anchorY_;
};

}  // namespace vantrel
