/*
 * Builds the webcam controls and keeps them in step with the store's settings. The toggle, corners
 * and shapes write to the store and leave their own look alone; settingsChanged then runs
 * follow(), which marks what is on. The size slider is tied to its setting by bindSliderRow()
 * instead. Whether there is camera footage is read once, at construction, and decides which toggle
 * is built and what follow() may light up.
 */
#include "Editor/Inspector/WebcamPanel.h"

#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/VCard.h"
#include "Design/VOption.h"
#include "Design/VSlider.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/StylePanelParts.h"
#include "Editor/Inspector/ToolCard.h"
#include "Editor/Views/StoreBinding.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

QString WebcamPanel::cornerTitle(WebcamCorner corner) {
    const std::string_view raw = rawValue(corner);
    // A string_view need not end in a null character, so its length is passed along.
    QStringList words = QString::fromUtf8(raw.data(), qsizetype(raw.size())).split(QLatin1Char('-'));
    // An empty part, as a doubled hyphen would leave, has no first letter to raise.
    for (QString& w : words)
        if (!w.isEmpty()) w[0] = w[0].toUpper();
    return words.join(QLatin1Char(' '));
}

QString WebcamPanel::sizeText(double size) { return wholeText(size) + QLatin1Char('%'); }

WebcamPanel::WebcamPanel(EditorStore& store, QWidget* parent)
    : QWidget(parent), store_(store), camera_(store.hasWebcamVideo()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    VCard* card = toolCard(EditorTool::webcam, QStringLiteral("Webcam"), 10);

    if (camera_) {
        // The callback flips the stored flag rather than asking the button, so the setting alone
        // says what is on.
        visible_ = new VToggleButton(
            {QStringLiteral("Visible"), QStringLiteral("video"), std::nullopt, true, std::nullopt}, true,
            [this] { store_.edit([](EditorSettings& s) { s.webcamEnabled = !s.webcamEnabled; }); });
        card->addWidget(visible_);
    } else {
        // The same member is filled without a camera, so visibleToggle() has a button to return
        // either way.
        visible_ = new VToggleButton(
            {QStringLiteral("No camera track"), QStringLiteral("video.slash"), std::nullopt, true, std::nullopt}, false,
            [] {});
        visible_->setEnabled(false);
        card->addWidget(visible_);
        // Stays null when there is a camera, so callers of noCameraHint() have to check.
        noCamera_ = new VHint(QStringLiteral("Turn on Camera in the recorder before your next take \u2014 these "
                                             "controls light up when there's a webcam to place."),
                              11);
        card->addWidget(noCamera_);
    }
    // An on/off switch while there is a camera to show.
    visible_->setAccessibleRole(QAccessible::CheckBox);

    // One parent for corners, size and shapes, so a single call shows, hides or disables them
    // together.
    placement_ = new QWidget;
    auto* placement = new QVBoxLayout(placement_);
    placement->setContentsMargins(0, 0, 0, 0);
    placement->setSpacing(10);
    QGridLayout* grid = equalGrid(2, 6, 6);
    int n = 0;
    for (WebcamCorner corner :
         {WebcamCorner::topLeft, WebcamCorner::topRight, WebcamCorner::bottomLeft, WebcamCorner::bottomRight}) {
        auto* option = new VOption(
            false, 6, [this, corner] { store_.setWebcamPreset(corner); },
            optionText(cornerTitle(corner), DesignFonts::manrope(12, QFont::Normal), QMargins(0, 6, 0, 6)));
        corners_[corner] = option;
        // Two to a row in the order listed: n = 0, 1, 2, 3 lands at (0,0), (0,1), (1,0), (1,1),
        // which puts each button where its corner is.
        grid->addWidget(option, n / 2, n % 2);
        ++n;
    }
    placement->addLayout(grid);
    placement->addWidget(new VHint(QStringLiteral("Drag the webcam bubble in the preview to place it anywhere."), 11));
    size_ = new VSliderRow(QStringLiteral("Size"), QString(), store_.settings().webcamSize, 10, 35, 1);
    bindSliderRow(size_, store_, field(&EditorSettings::webcamSize), sizeText);
    placement->addWidget(size_);
    auto* shapes = new QHBoxLayout;
    shapes->setContentsMargins(0, 0, 0, 0);
    shapes->setSpacing(8);
    for (WebcamShape shape : allCases<WebcamShape>()) {
        QString title = QString::fromStdString(std::string(rawValue(shape)));
        // The first letter is raised without a check, so a shape added to the enum needs a
        // non-empty raw value.
        title[0] = title[0].toUpper();
        auto* option = new VOption(
            false, 6, [this, shape] { store_.edit([shape](EditorSettings& s) { s.webcamShape = shape; }); },
            optionText(title, DesignFonts::manrope(12, QFont::Normal), QMargins(0, 6, 0, 6)));
        shapes_[shape] = option;
        shapes->addWidget(option);
    }
    placement->addLayout(shapes);
    // Without a camera the controls show what they would do, disabled.
    placement_->setEnabled(camera_);
    card->addWidget(placement_);
    column->addWidget(card);

    connect(&store_, &EditorStore::settingsChanged, this, [this] { follow(); });
    follow();
}

void WebcamPanel::follow() {
    const EditorSettings& s = store_.settings();
    if (camera_) {
        VToggleButton::Options o = visible_->options();
        const QString title = s.webcamEnabled ? QStringLiteral("Visible") : QStringLiteral("Hidden");
        // The icon changes together with the title, so the title alone tells whether the options
        // are out of date.
        if (o.title != title) {
            o.title = title;
            o.systemImage = s.webcamEnabled ? QStringLiteral("video") : QStringLiteral("video.slash");
            visible_->setOptions(o);
        }
        visible_->setOn(s.webcamEnabled);
    }
    // Hiding the bubble takes its placement controls away, but without a camera they stay in view,
    // whatever the stored flag says.
    placement_->setVisible(s.webcamEnabled || !camera_);
    // Without a camera no corner is lit, while the stored shape below stays marked.
    for (auto& [corner, option] : corners_) option->setOn(camera_ && store_.isWebcamPresetActive(corner));
    for (auto& [shape, option] : shapes_) option->setOn(s.webcamShape == shape);
}

}  // namespace vantrel
