/*
 * Builds the cursor tool's cards and keeps them showing the current editor settings. Data goes
 * round in one direction: a click edits the settings through the store, and when the store signals
 * settingsChanged, follow() reads them back and updates the toggles, tiles, dots, texts and
 * visibility. The click handlers here never change a widget themselves, so a control cannot show a
 * state the settings don't hold. The recording's metadata is read only while the panel is built,
 * to decide which toggles can be used.
 */
#include "Editor/Inspector/CursorPanel.h"

#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/ThemedLabel.h"
#include "Design/VCard.h"
#include "Design/VColorDot.h"
#include "Design/VOption.h"
#include "Design/VSlider.h"
#include "Design/WrapRow.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/CursorStyleGlyph.h"
#include "Editor/Inspector/Presets.h"
#include "Editor/Inspector/StyleFill.h"
#include "Editor/Inspector/StylePanelParts.h"
#include "Editor/Inspector/ToolCard.h"
#include "Editor/Views/StoreBinding.h"
#include "Platform/Base/NumberFormat.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace vantrel {

namespace {
// With an owner the layout is installed on that widget at once. With null it belongs to nobody
// yet, so the caller must add it to another layout. Margins start at zero in place of the style's
// defaults, and callers that want padding set it afterwards.
QVBoxLayout* plainColumn(QWidget* owner, int spacing) {
    auto* column = owner ? new QVBoxLayout(owner) : new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

std::string lowerCase(std::string s) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

void showFlag(VToggleButton* toggle, bool on) {
    VToggleButton::Options o = toggle->options();
    const QString trailing = on ? QStringLiteral("On") : QStringLiteral("Off");
    // follow() runs for changes to other settings too, so the options are set again only when the
    // word really differs.
    if (o.trailing != trailing) {
        o.trailing = trailing;
        toggle->setOptions(o);
    }
    toggle->setOn(on);
}
}  // namespace

// Expects 0 to 100, the slider's own range, and adds the percent sign without scaling.
// anchorText() differs: it takes a fraction.
QString CursorPanel::playfulnessText(double playfulness) {
    return QStringLiteral("Playfulness \u00b7 ") + wholeText(playfulness) + QLatin1Char('%');
}

QString CursorPanel::sizeText(double scale) { return QString::fromStdString(formatFixed(scale, 1)) + QChar(0x00D7); }

// Takes a fraction from 0 to 1. It is rounded rather than cut off because a product can fall just
// short of the whole number: 0.29 * 100 gives 28.999999999999996, which should read 29%.
QString CursorPanel::anchorText(double fraction) {
    return QString::number(roundedWhole(fraction * 100)) + QLatin1Char('%');
}

// Widgets are made with provisional states such as "Off", unselected tiles and empty labels. The
// follow() call at the end gives them their real ones, so a new control that depends on a setting
// needs a line there as well.
CursorPanel::CursorPanel(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = plainColumn(this, 16);
    const VantrelMeta& meta = store_.session().meta;
    // Read once, so whether the two toggles are enabled, and which hint they carry, stays fixed
    // for the life of the panel.
    const bool samples = !meta.cursorPositions.empty();
    const bool clicks = !meta.clickTimestamps.empty();

    // Smooth cursor.
    VCard* smooth = toolCard(EditorTool::cursor, QStringLiteral("Smooth cursor"), 10);
    // The handler flips the stored value rather than reading the toggle, so the settings decide
    // the outcome and follow() shows it.
    smooth_ = new VToggleButton(
        {QStringLiteral("Smooth cursor"), QStringLiteral("cursorarrow"), QStringLiteral("Off"), false,
         samples ? QStringLiteral("Draw a smooth, resizable cursor on top of the video")
                 : QStringLiteral("No cursor path was recorded in this video")},
        false, [this] { store_.edit([](EditorSettings& s) { s.syntheticCursor = !s.syntheticCursor; }); });
    smooth_->setEnabled(samples);
    smooth->addWidget(smooth_);

    // One container holds everything below the toggle, so follow() can show or hide all of it with
    // a single call.
    details_ = new QWidget;
    auto* details = plainColumn(details_, 10);
    auto* style = plainColumn(nullptr, 6);
    style->addWidget(fieldLabel(QStringLiteral("Cursor style")));
    auto* styles = new QHBoxLayout;
    styles->setContentsMargins(0, 0, 0, 0);
    styles->setSpacing(6);
    // Each style gets an entry in both glyphs_ and styles_. follow() walks styles_ and looks up
    // glyphs_ with the same key; a style missing from glyphs_ would yield a null pointer there.
    for (CursorStyle cs : allCases<CursorStyle>()) {
        auto* label = new QWidget;
        auto* inner = plainColumn(label, 4);
        inner->setContentsMargins(0, 8, 0, 8);
        // The glyph starts with an invalid colour and gets the stored one from follow() before the
        // constructor ends.
        auto* glyph = new CursorStyleGlyph(cs, QColor());
        glyphs_[cs] = glyph;
        inner->addWidget(glyph, 0, Qt::AlignHCenter);
        // The tile's name is the enum's raw value with its first letter raised, so "dot" becomes
        // "Dot". The raw value must not be empty, since name[0] is written to.
        QString name = QString::fromStdString(std::string(rawValue(cs)));
        name[0] = name[0].toUpper();
        inner->addWidget(optionText(name, DesignFonts::manrope(11, QFont::Medium), QMargins()));
        label->setAccessibleName(name);
        auto* option = new VOption(
            false, 6, [this, cs] { store_.edit([cs](EditorSettings& s) { s.cursorStyle = cs; }); }, label);
        styles_[cs] = option;
        styles->addWidget(option);
    }
    style->addLayout(styles);
    details->addLayout(style);

    auto* playful = plainColumn(nullptr, 6);
    playfulnessLabel_ = fieldLabel(QString());
    playful->addWidget(playfulnessLabel_);
    playfulness_ = new VSlider(store_.settings().cursorPlayfulness, 0, 100, 1);
    playfulness_->setAccessibleName(QStringLiteral("Playfulness"));
    // follow() updates only the texts that go with this slider, never its position, which is left
    // to this binding.
    bindSlider(playfulness_, store_, field(&EditorSettings::cursorPlayfulness));
    playful->addWidget(playfulness_);
    playful->addWidget(
        new VHint(QStringLiteral("Tilt, stretch, click bounce and shape fades. Set to 0 for composed motion."), 10));
    details->addLayout(playful);

    auto* colour = plainColumn(nullptr, 6);
    colour->addWidget(fieldLabel(QStringLiteral("Cursor colour")));
    // Each dot carries the 3 points its selection ring reaches past the disc on
    // every side, so no more spacing is needed to keep the discs 6 apart.
    auto* dots = new WrapRow(0);
    // The index i ties the colours, their names and dots_ together. Both preset lists must keep
    // the same order, with a name for each colour, because follow() also matches dots_[i] to
    // cursorColors()[i].
    for (size_t i = 0; i < Presets::cursorColors().size(); ++i) {
        const std::string text(Presets::cursorColors()[i]);
        // The handler keeps its own copy of the text, as the loop's string is gone by the time a
        // dot is clicked.
        auto* dot = new VColorDot(storedColor(text), false,
                                  [this, text] { store_.edit([&](EditorSettings& s) { s.cursorColor = text; }); });
        // Named as a person says it; the code is there for who wants it.
        dot->setAccessibleName(
            QStringLiteral("Cursor colour ") +
            QString::fromUtf8(Presets::cursorColorNames()[i].data(), qsizetype(Presets::cursorColorNames()[i].size())));
        dot->setAccessibleDescription(QString::fromStdString(text));
        dots_.push_back(dot);
        dots->addWidget(dot);
    }
    colour->addWidget(dots);
    details->addLayout(colour);

    size_ = new VSliderRow(QStringLiteral("Cursor size"), QString(), store_.settings().cursorScale, 0.5, 3.0, 0.1);
    bindSliderRow(size_, store_, field(&EditorSettings::cursorScale), sizeText);
    details->addWidget(size_);
    details->addWidget(new VHint(
        QStringLiteral("Drawn from your recorded cursor path, so it stays sharp at every zoom and export size."), 10));
    smooth->addWidget(details_);
    column->addWidget(smooth);

    // Click sounds.
    VCard* sounds = toolCard(EditorTool::cursor, QStringLiteral("Click sounds"), 10);
    clicks_ = new VToggleButton(
        {QStringLiteral("Click sounds"), QStringLiteral("speaker.wave.2"), QStringLiteral("Off"), false,
         clicks ? QStringLiteral("Add a subtle click sound at every recorded click")
                : QStringLiteral("No clicks were recorded in this video")},
        false, [this] { store_.edit([](EditorSettings& s) { s.clickSoundsEnabled = !s.clickSoundsEnabled; }); });
    clicks_->setEnabled(clicks);
    sounds->addWidget(clicks_);
    column->addWidget(sounds);

    // Calibration of the followed cursor.
    calibration_ = toolCard(EditorTool::cursor, QStringLiteral("Cursor Tracking Calibration"), 10);
    auto* calibrationHint =
        new VHint(QStringLiteral("Choose where the cursor should be anchored while Follow Cursor is active."), 11);
    calibration_->addWidget(calibrationHint);
    QGridLayout* grid = equalGrid(2, 6, 6);
    grid->addWidget(makeAnchorOption(CursorAnchorPreset::center, QStringLiteral("Center"), {}), 0, 0);
    grid->addWidget(makeAnchorOption(CursorAnchorPreset::bottomCenter, QStringLiteral("Bottom-center"),
                                     QStringLiteral("Recommended for portrait")),
                    0, 1);
    grid->addWidget(makeAnchorOption(CursorAnchorPreset::left, QStringLiteral("Left"), {}), 1, 0);
    grid->addWidget(makeAnchorOption(CursorAnchorPreset::right, QStringLiteral("Right"), {}), 1, 1);
    calibration_->contentLayout()->addLayout(grid);
    auto* customOption = new VOption(
        false, 6, [this] { store_.edit([](EditorSettings& s) { s.cursorAnchor = CursorAnchorPreset::custom; }); },
        optionText(QStringLiteral("Custom position"), DesignFonts::manrope(12, QFont::Medium), QMargins(0, 8, 0, 8)));
    // Custom sits in the same map as the four presets of the grid, so the loop in follow() treats
    // all five as one choice and turns the others off when one is picked.
    anchors_[CursorAnchorPreset::custom] = customOption;
    calibration_->addWidget(customOption);
    // The two position sliders share this container, so that follow() can hide them unless the
    // custom anchor is chosen.
    custom_ = new QWidget;
    auto* custom = plainColumn(custom_, 10);
    anchorX_ = new VSliderRow(QStringLiteral("Horizontal"), QString(), store_.settings().cursorAnchorX, 0, 1, 0.01);
    bindSliderRow(anchorX_, store_, field(&EditorSettings::cursorAnchorX), anchorText);
    anchorY_ = new VSliderRow(QStringLiteral("Vertical"), QString(), store_.settings().cursorAnchorY, 0, 1, 0.01);
    bindSliderRow(anchorY_, store_, field(&EditorSettings::cursorAnchorY), anchorText);
    custom->addWidget(anchorX_);
    custom->addWidget(anchorY_);
    custom->addWidget(new VHint(QStringLiteral("0% = top/left edge of the frame, 100% = bottom/right edge."), 10));
    calibration_->addWidget(custom_);
    column->addWidget(calibration_);

    // The signal reports only later changes, hence the direct call for the first state. It must
    // come last, since follow() uses the widgets made above without checking for null. With this
    // as the context object, the connection ends when the panel is destroyed.
    connect(&store_, &EditorStore::settingsChanged, this, [this] { follow(); });
    follow();
}

// Also enters the new tile in anchors_ under its preset, so the caller only has to place it in the
// grid. Calling it twice for one preset would leave the first tile out of follow()'s reach.
VOption* CursorPanel::makeAnchorOption(CursorAnchorPreset preset, const QString& title, const QString& badge) {
    auto* label = new QWidget;
    auto* column = plainColumn(label, 2);
    column->setContentsMargins(12, 8, 12, 8);
    auto* heading = new QLabel(title);
    heading->setFont(DesignFonts::manrope(12, QFont::Medium));
    column->addWidget(heading);
    if (!badge.isEmpty())
        column->addWidget(
            new ThemedLabel(badge, DesignFonts::manrope(9, QFont::Normal), [](const Tokens& t) { return t.muted; }));
    // The label is a plain widget with no text of its own, so the name is put together here, for
    // example "Bottom-center, Recommended for portrait".
    label->setAccessibleName(badge.isEmpty() ? title : title + QStringLiteral(", ") + badge);
    auto* option = new VOption(
        false, 6, [this, preset] { store_.edit([preset](EditorSettings& s) { s.cursorAnchor = preset; }); }, label);
    // Tiles of one grid row are equally tall, with or without a badge.
    option->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    anchors_[preset] = option;
    return option;
}

// Brings the widgets in line with the settings. It reads the store and writes to widgets but makes
// no edit, and it can be run again at any time with the same result.
void CursorPanel::follow() {
    const EditorSettings& s = store_.settings();
    showFlag(smooth_, s.syntheticCursor);
    details_->setVisible(s.syntheticCursor);
    const QColor glyph = storedColor(s.cursorColor, 0x0A0A0A);
    for (auto& [cs, option] : styles_) {
        option->setOn(s.cursorStyle == cs);
        // An unchanged colour is ignored by the glyph, so doing this on each run causes no
        // needless repaint.
        glyphs_[cs]->setColor(glyph);
    }
    playfulnessLabel_->setText(playfulnessText(s.cursorPlayfulness));
    playfulness_->setValueText(wholeText(s.cursorPlayfulness) + QLatin1Char('%'));
    // Only the stored colour is lowered before comparing, so the preset colours must be written in
    // lower case. A stored "#AABBCC" would match a preset "#aabbcc". A colour that is not among
    // the presets leaves no dot selected.
    const std::string colour = lowerCase(s.cursorColor);
    for (size_t i = 0; i < dots_.size(); ++i) dots_[i]->setSelected(colour == Presets::cursorColors()[i]);
    showFlag(clicks_, s.clickSoundsEnabled);
    // An anchor matters only when the frame has a fixed aspect and also follows the cursor, so
    // both are required.
    calibration_->setVisible(s.aspectRatio != AspectRatio::auto_ && s.cursorFollow);
    for (auto& [preset, option] : anchors_) option->setOn(s.cursorAnchor == preset);
    // The sliders sit inside the calibration card, so they appear only when that card is showing
    // too.
    custom_->setVisible(s.cursorAnchor == CursorAnchorPreset::custom);
}

}  // namespace vantrel
