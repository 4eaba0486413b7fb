/*
 * Builds the tool for what surrounds the video: preset colours, a custom colour or gradient,
 * wallpapers, a pattern overlay and the padding. The handlers here change the store, and its
 * settingsChanged signal runs follow(), which reads the settings back into the controls. The
 * exception is hexDraft_, the text being typed as a colour code, which the panel keeps to itself
 * until it is committed. The cards must be complete before follow() first runs, since it touches
 * widgets from both.
 */
#include "Editor/Inspector/BackgroundPanel.h"

#include "Design/ColorWell.h"
#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/VCard.h"
#include "Design/VColorDot.h"
#include "Design/VOption.h"
#include "Design/VSlider.h"
#include "Design/VTextField.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/PatternGlyph.h"
#include "Editor/Inspector/Presets.h"
#include "Editor/Inspector/SavedLooksCard.h"
#include "Editor/Inspector/StyleFill.h"
#include "Editor/Inspector/StylePanelParts.h"
#include "Editor/Inspector/ToolCard.h"
#include "Editor/Inspector/WallpaperThumbs.h"
#include "Editor/Views/StoreBinding.h"
#include "Platform/Base/NumberFormat.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace vantrel {

namespace {
QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Colours are compared as text, so letter case must not count. tolower() is undefined for negative
// char values, hence the unsigned char.
std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

const char* wallpaperLabel(WallpaperID id) {
    switch (id) {
        case WallpaperID::meshDawn: return "Dawn mesh";
        case WallpaperID::meshOcean: return "Ocean mesh";
        case WallpaperID::meshOrchid: return "Orchid mesh";
        case WallpaperID::softOrbs: return "Soft orbs";
        case WallpaperID::aurora: return "Aurora";
        case WallpaperID::paperGrain: return "Paper grain";
        case WallpaperID::geoSoft: return "Soft geometry";
        case WallpaperID::glowCoral: return "Coral glow";
    }
    return "";
}

const char* patternLabel(PatternKind kind) {
    switch (kind) {
        case PatternKind::none: return "None";
        case PatternKind::dots: return "Dots";
        case PatternKind::grid: return "Grid";
        case PatternKind::graph: return "Graph";
        case PatternKind::diagonal: return "Stripes";
        case PatternKind::waves: return "Waves";
        case PatternKind::blobs: return "Blobs";
    }
    return "";
}

// The gradient between the two stored ends, in a rounded frame with a faint
// outline. It sits after the two wells and reads as they do, left to right:
// the first end's colour at its left edge, the second's at its right, as the
// export runs from the first end to the second along its angle (a flat strip
// drawn at the canvas's angle would mostly show the ends swapped).
class GradientPreview : public QWidget {
public:
    GradientPreview() {
        setFixedHeight(32);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(24);
        setAccessibleName(QStringLiteral("Gradient preview"));
        repaintOnThemeChange(this);
    }
    void setColors(const QColor& from, const QColor& to) {
        // follow() runs at each settings change, so equal colours end here without a repaint.
        if (from == from_ && to == to_) return;
        from_ = from, to_ = to;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        // The clip is meant for the fill alone; restoring first lets the outline be drawn
        // unclipped along the rounded edge.
        p.save();
        p.setClipPath(continuousRoundedRect(r, 6));
        QLinearGradient sweep(r.topLeft(), r.topRight());
        sweep.setColorAt(0, from_);
        sweep.setColorAt(1, to_);
        p.fillRect(r, sweep);
        p.restore();
        paintInkBorder(p, tokensFor(this), r, 6, withOpacity(tokensFor(this).line, 0.3), 1);
    }

private:
    QColor from_, to_;
};

// The custom colour box's ground: paper in a rounded rectangle.
class PaperBox : public QWidget {
public:
    PaperBox() { repaintOnThemeChange(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(QRectF(rect()), 6), tokensFor(this).paper);
    }
};

// Layouts start with the style's own margins, which would add up where columns nest, so they are
// zeroed. The result has no parent yet; the caller has to add it to a layout.
QVBoxLayout* plainColumn(int spacing) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}
}  // namespace

// Compares the two stored ends, for plain and gradient presets alike; the angle does not count.
// Just the stored side is lowered, so presets must be written in lower case: a stored "#FFAA00"
// matches a preset's "#ffaa00". Under a wallpaper no preset matches, whatever ends are stored.
bool BackgroundPanel::presetSelected(const EditorSettings& s, const BackgroundPreset& preset) {
    return s.backgroundType != BackgroundType::wallpaper && lowerCase(s.gradientFrom) == preset.from &&
           lowerCase(s.gradientTo) == preset.to;
}

// Wants seven characters with a leading #, so the short "#fff" and a half-typed "#ffaa" are
// refused. Testing the length first also keeps text[0] from being read on an empty text.
bool BackgroundPanel::acceptsTypedColor(const QString& text) {
    if (text.size() != 7 || text[0] != QLatin1Char('#')) return false;
    return std::all_of(text.begin() + 1, text.end(), [](QChar c) {
        return c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
}

// With a gradient or a wallpaper the first gradient end stands in, so the custom well and the
// field still have a colour to show.
std::string BackgroundPanel::baseColor(const EditorSettings& s) {
    return s.backgroundType == BackgroundType::solid ? s.backgroundColor : s.gradientFrom;
}

QString BackgroundPanel::paddingText(double padding) { return wholeText(padding) + QLatin1Char('%'); }

// The product can land just beside the whole number, as 0.55 * 100 does in binary, so it is
// rounded: 0.55 gives "55%".
QString BackgroundPanel::strengthText(double opacity) {
    return QString::number(roundedWhole(opacity * 100)) + QLatin1Char('%');
}

// The store is kept by reference and the handlers use it unchecked, so it must outlive the panel.
BackgroundPanel::BackgroundPanel(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    looks_ = new SavedLooksCard(store);
    column->addWidget(looks_);
    column->addWidget(makeBackgroundCard());
    column->addWidget(makePaddingCard());
    connect(&store_, &EditorStore::settingsChanged, this, [this] { follow(); });
    follow();
}

// Fills the card from top to bottom. Tiles and options are made unselected; follow() marks them
// later and finds them through presets_, wallpapers_ and patterns_.
QWidget* BackgroundPanel::makeBackgroundCard() {
    VCard* card = toolCard(EditorTool::background, QStringLiteral("Background"), 10);
    auto* intro = plainColumn(4);
    intro->addWidget(fieldHeading(QStringLiteral("Around your video")));
    intro->addWidget(new VHint(QStringLiteral("This is what shows around your video once you add padding below. "
                                              "Pick a color or a wallpaper."),
                               10));
    card->contentLayout()->addLayout(intro);
    card->addWidget(mutedText(QStringLiteral("Colors"), 11, QFont::Medium));

    for (const Presets::BackgroundGroup& group : Presets::backgroundGroups()) {
        auto* box = plainColumn(6);
        box->addWidget(mutedText(q(group.title), 10, QFont::Normal));
        QGridLayout* grid = equalGrid(4, 8, 8);
        int n = 0;
        // Goes through the whole preset list for each group, so tiles keep the list's order, and a
        // preset whose group id matches none gets no tile.
        for (const BackgroundPreset& preset : Presets::backgrounds()) {
            if (preset.group != group.id) continue;
            const QColor from = storedColor(preset.from), to = storedColor(preset.to);
            // A flat fill unless the preset is a gradient. The gradient painter copies the colours
            // and the angle, since it runs at later paints.
            VSwatchTile::Painter fill = VSwatchTile::brushFill(from);
            if (preset.type == BackgroundType::gradient)
                fill = [from, to, angle = preset.angle](QPainter& p, const QRectF& r) {
                    fillGradient(p, r, from, to, angle);
                };
            // The handler and presets_ both keep the preset's address, so Presets::backgrounds()
            // has to return a list that lives as long as the panel and is not rebuilt.
            auto* tile = new VSwatchTile(q(preset.name), false, 44, fill,
                                         [this, &preset] { store_.applyBackgroundPreset(preset); });
            presets_.emplace_back(&preset, tile);
            // n counts within the group, four to a line: the sixth tile has n = 5 and goes to row
            // 1, column 1.
            grid->addWidget(tile, n / 4, n % 4);
            ++n;
        }
        box->addLayout(grid);
        card->contentLayout()->addLayout(box);
    }

    card->addWidget(makeCustomColorBox());

    auto* wallpapers = mutedText(QStringLiteral("Wallpapers"), 11, QFont::Medium);
    wallpapers->setContentsMargins(0, 4, 0, 0);
    card->addWidget(wallpapers);
    QGridLayout* grid = equalGrid(4, 8, 8);
    int n = 0;
    for (WallpaperID id : allCases<WallpaperID>()) {
        const QImage thumb = WallpaperThumbs::image(id);
        // A wallpaper that cannot be pictured still applies: its tile is cream.
        VSwatchTile::Painter fill = thumb.isNull()
                                        ? [](QPainter& p, const QRectF& r) { p.fillRect(r, Tokens::live().cream); }
                                        : VSwatchTile::imageFill(thumb);
        auto* tile = new VSwatchTile(QString::fromUtf8(wallpaperLabel(id)), false, 44, std::move(fill),
                                     [this, id] { store_.applyWallpaper(id); });
        wallpapers_[id] = tile;
        grid->addWidget(tile, n / 4, n % 4);
        ++n;
    }
    card->contentLayout()->addLayout(grid);

    auto* patternBox = plainColumn(6);
    patternBox->setContentsMargins(0, 4, 0, 0);
    patternBox->addWidget(mutedText(QStringLiteral("Pattern overlay"), 11, QFont::Medium));
    QGridLayout* patterns = equalGrid(4, 6, 6);
    n = 0;
    for (PatternKind kind : allCases<PatternKind>()) {
        auto* label = new QWidget;
        auto* inner = new QVBoxLayout(label);
        inner->setContentsMargins(0, 6, 0, 6);
        inner->setSpacing(4);
        inner->addWidget(new PatternGlyph(kind), 0, Qt::AlignHCenter);
        inner->addWidget(
            optionText(QString::fromUtf8(patternLabel(kind)), DesignFonts::manrope(10, QFont::Medium), QMargins()));
        label->setAccessibleName(QString::fromUtf8(patternLabel(kind)));
        auto* option = new VOption(
            false, 6, [this, kind] { store_.edit([kind](EditorSettings& s) { s.backgroundPattern = kind; }); }, label);
        option->setToolTip(QString::fromUtf8(patternLabel(kind)) + QStringLiteral(" pattern in the padding"));
        patterns_[kind] = option;
        patterns->addWidget(option, n / 4, n % 4);
        ++n;
    }
    patternBox->addLayout(patterns);
    // The lowest strength is 0.1, so a pattern is turned off with the None option, not here;
    // follow() hides this row then.
    strength_ = new VSliderRow(QStringLiteral("Strength"), QString(), store_.settings().backgroundPatternOpacity, 0.1,
                               1.0, 0.05);
    strength_->setContentsMargins(2, 0, 2, 0);
    bindSliderRow(strength_, store_, field(&EditorSettings::backgroundPatternOpacity), strengthText);
    patternBox->addWidget(strength_);
    card->contentLayout()->addLayout(patternBox);
    return card;
}

QWidget* BackgroundPanel::makeCustomColorBox() {
    auto* box = new PaperBox;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(mutedText(QStringLiteral("Custom color"), 11, QFont::Medium));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QString base = q(baseColor(store_.settings()));
    customWell_ = new ColorWell(base, 48, 36, [this](const QString& hex) { store_.setCustomColor(hex.toStdString()); });
    customWell_->setAccessibleName(QStringLiteral("Custom color"));
    row->addWidget(customWell_);
    hexField_ = new VTextField(QStringLiteral("#ffffff"), base, true, 32);
    hexField_->setAccessibleName(QStringLiteral("Color code"));
    hexField_->lineEdit()->setAccessibleName(QStringLiteral("Color code"));
    // Runs as the text changes, so a complete colour applies without waiting for the commit.
    hexField_->setOnTextChange([this](const QString& text) { typed(text); });
    // Ends the draft, so the field returns to the colour from baseColor(): an unfinished "#ff" is
    // replaced by the colour in force.
    hexField_->setOnCommit([this] {
        hexDraft_.clear();
        follow();
    });
    row->addWidget(hexField_, 1);
    column->addLayout(row);

    column->addWidget(new VHint(QStringLiteral("Or pick two ends for a custom gradient:"), 10));
    auto* ends = new QHBoxLayout;
    ends->setContentsMargins(0, 0, 0, 0);
    ends->setSpacing(8);
    const EditorSettings& s = store_.settings();
    // Passes nullopt for the end this well does not set; the well after the arrow does the
    // reverse.
    fromWell_ = new ColorWell(q(s.gradientFrom), 40, 32,
                              [this](const QString& hex) { store_.setGradientEnd(hex.toStdString(), std::nullopt); });
    fromWell_->setAccessibleName(QStringLiteral("Gradient start color"));
    toWell_ = new ColorWell(q(s.gradientTo), 40, 32,
                            [this](const QString& hex) { store_.setGradientEnd(std::nullopt, hex.toStdString()); });
    toWell_->setAccessibleName(QStringLiteral("Gradient end color"));
    auto* arrow = mutedText(QStringLiteral("\u2192"), 10, QFont::Normal);
    Accessible::setDecorative(arrow);
    preview_ = new GradientPreview;
    ends->addWidget(fromWell_);
    ends->addWidget(arrow);
    ends->addWidget(toWell_);
    ends->addWidget(preview_, 1);
    column->addLayout(ends);
    return box;
}

// The slider and the preset buttons write the same padding setting; the number beside the heading
// and the lit button are read back in follow().
QWidget* BackgroundPanel::makePaddingCard() {
    VCard* card = toolCard(EditorTool::background, QStringLiteral("Padding"), 10);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(fieldHeading(QStringLiteral("Padding")));
    header->addStretch(1);
    paddingValue_ = new ThemedLabel(QString(), ThemedLabel::font(QStringLiteral("Manrope"), 12, QFont::Medium),
                                    [](const Tokens& t) { return t.ink; });
    header->addWidget(paddingValue_);
    card->contentLayout()->addLayout(header);
    paddingSlider_ = new VSlider(store_.settings().padding, 0, 40, 1);
    paddingSlider_->setAccessibleName(QStringLiteral("Padding"));
    bindSlider(paddingSlider_, store_, field(&EditorSettings::padding));
    card->addWidget(paddingSlider_);
    card->addWidget(new VHint(QStringLiteral("Drag right to grow the border around your video. The color or "
                                             "wallpaper above fills that space."),
                              10));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const Presets::PaddingPreset& preset : Presets::paddingPresets()) {
        // Copied out, so the handler holds the number and no reference to the preset.
        const double value = preset.padding;
        auto* option = new VOption(
            false, 6, [this, value] { store_.edit([value](EditorSettings& s) { s.padding = value; }); },
            optionText(q(preset.name), DesignFonts::manrope(10, QFont::DemiBold), QMargins(0, 6, 0, 6)));
        // Kept in the order of Presets::paddingPresets(), because follow() pairs buttons and
        // presets by index.
        paddingOptions_.push_back(option);
        row->addWidget(option);
    }
    card->contentLayout()->addLayout(row);
    return card;
}

// The draft is kept before the store is changed, since that change can run follow(), which would
// otherwise overwrite what is being typed. Typing "#FFAA00" stores "#ffaa00" while the field keeps
// its capitals; "#FFAA" stays a draft and stores nothing.
void BackgroundPanel::typed(const QString& text) {
    hexDraft_ = text;
    if (acceptsTypedColor(text)) store_.setCustomColor(text.toLower().toStdString());
}

void BackgroundPanel::follow() {
    const EditorSettings& s = store_.settings();
    // Presets are ruled out under a wallpaper and wallpapers under the other types, so the two
    // groups are not marked together. A custom colour can leave both without a mark.
    for (auto& [preset, tile] : presets_) tile->setSelected(presetSelected(s, *preset));
    for (auto& [id, tile] : wallpapers_)
        tile->setSelected(s.backgroundType == BackgroundType::wallpaper && s.wallpaperId == id);

    const QString base = q(baseColor(s));
    customWell_->setColorText(base);
    // A draft wins over the stored colour until a commit clears it; an empty one counts as none.
    // Text that already matches is not set again, which leaves the cursor where it is.
    const QString shown = hexDraft_.isEmpty() ? base : hexDraft_;
    if (hexField_->text() != shown) hexField_->setText(shown);
    fromWell_->setColorText(q(s.gradientFrom));
    toWell_->setColorText(q(s.gradientTo));
    // The cast holds because makeCustomColorBox() always puts a GradientPreview, a type local to
    // this file, into preview_.
    static_cast<GradientPreview*>(preview_)->setColors(storedColor(s.gradientFrom), storedColor(s.gradientTo));

    for (auto& [kind, option] : patterns_) option->setOn(s.backgroundPattern == kind);
    strength_->setVisible(s.backgroundPattern != PatternKind::none);

    paddingValue_->setText(paddingText(s.padding));
    // The match is exact, as the buttons store these very numbers; a padding between two presets
    // lights none.
    for (size_t i = 0; i < paddingOptions_.size(); ++i)
        paddingOptions_[i]->setOn(s.padding == Presets::paddingPresets()[i].padding);
}

}  // namespace vantrel
