/*
 * Builds the aspect ratio, crop, window frame and corner cards once, then keeps them matched to
 * the store. A click does not set its own control: the callback changes the store, the store
 * signals, and follow() sets the controls from what the store now holds. Crop editing and the
 * aspect lock are read from the store itself, while the other choices are read from its settings.
 * The radius slider is the exception, since it is tied to its field by bindSliderRow and follow()
 * leaves it alone.
 */
#include "Editor/Inspector/FramePanel.h"

#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/KeyboardFocus.h"
#include "Design/Shapes.h"
#include "Design/VCard.h"
#include "Design/VOption.h"
#include "Design/VSlider.h"
#include "Design/WrapRow.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/StylePanelParts.h"
#include "Editor/Inspector/ToolCard.h"
#include "Editor/Views/StoreBinding.h"
#include "Platform/Base/NumberFormat.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace vantrel {

namespace {
// The length is passed along because a string_view need not end in a null byte.
QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The switch has no default, so a compiler with switch warnings on can point out a new lock that
// lacks a label. The empty text after it is reached only by a value that matches no case.
const char* lockLabel(CropAspectLock lock) {
    switch (lock) {
        case CropAspectLock::free: return "Free";
        case CropAspectLock::original: return "Original";
        case CropAspectLock::wide: return "16:9";
        case CropAspectLock::square: return "1:1";
        case CropAspectLock::vertical: return "9:16";
        case CropAspectLock::classic: return "4:3";
    }
    return "";
}

// The stored raw values keep their old names; the labels name no other system.
const char* frameLabel(WindowFrame frame) {
    switch (frame) {
        case WindowFrame::none: return "None";
        case WindowFrame::macosLight: return "Light window";
        case WindowFrame::macosDark: return "Dark window";
    }
    return "";
}

// The Reset link: a small muted text that is a button.
class TextLink : public QAbstractButton {
public:
    // The text and font set here are what sizeHint() measures and paintEvent() draws, so both must
    // be in place before the layout asks for a size.
    TextLink(const QString& title, std::function<void()> action) : action_(std::move(action)) {
        setText(title);
        setAccessibleName(title);
        setFont(DesignFonts::manrope(10, QFont::Medium));
        KeyboardFocus::attach(this, [this] { return continuousRoundedRect(QRectF(rect()), 3); });
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        repaintOnThemeChange(this);
        connect(this, &QAbstractButton::clicked, this, [this] {
            // Calling an empty std::function throws, so a link built without an action does
            // nothing.
            if (action_) action_();
        });
    }
    QSize sizeHint() const override {
        const QFontMetricsF fm(font());
        // Rounded up so a fractional width is not cut off, plus 2 px on either side: an advance of
        // 27.3 gives 28 + 4 = 32.
        return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + 4, int(std::ceil(fm.height())) + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        // The colour is looked up at each paint, so a theme change needs only a repaint.
        p.setPen(tokensFor(this).muted);
        p.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }

private:
    std::function<void()> action_;
};
}  // namespace

QString FramePanel::cropSizeText(const CropRect& crop) {
    return QString::number(roundedWhole(crop.width * 100)) + QChar(0x00D7) +
           QString::number(roundedWhole(crop.height * 100)) + QLatin1Char('%');
}

QString FramePanel::radiusText(double radius) { return wholeText(radius) + QStringLiteral("px"); }

FramePanel::FramePanel(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Aspect ratio.
    VCard* aspect = toolCard(EditorTool::frame, QStringLiteral("Aspect Ratio"), 10);
    auto* aspects = new WrapRow(6);
    for (AspectRatio a : allCases<AspectRatio>()) {
        // The ratio is captured by value because the click comes long after the loop variable is
        // gone. The pointer also goes into aspects_, where follow() finds it to light the current
        // choice.
        auto* option = new VOption(
            false, 6, [this, a] { store_.edit([a](EditorSettings& s) { s.aspectRatio = a; }); },
            optionText(q(label(a)), DesignFonts::manrope(12, QFont::Medium), QMargins(12, 6, 12, 6)));
        option->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        aspects_[a] = option;
        aspects->addWidget(option);
    }
    aspect->addWidget(aspects);
    follow_ = new VToggleButton(
        {QStringLiteral("Follow Cursor"), QStringLiteral("cursorarrow"), std::nullopt, true, std::nullopt}, false,
        [this] { store_.edit([](EditorSettings& s) { s.cursorFollow = !s.cursorFollow; }); });
    aspect->addWidget(follow_);
    followHint_ = new VHint(QStringLiteral("Viewport follows your cursor with smooth panning. Great for vertical "
                                           "video from widescreen recordings."),
                            10);
    aspect->addWidget(followHint_);
    column->addWidget(aspect);

    // Crop.
    VCard* crop = toolCard(EditorTool::frame, QStringLiteral("Crop"), 10);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(fieldHeading(QStringLiteral("Crop area")));
    header->addStretch(1);
    reset_ = new TextLink(QStringLiteral("Reset"), [this] { store_.resetCrop(); });
    reset_->setToolTip(QStringLiteral("Remove the crop"));
    header->addWidget(reset_);
    crop->contentLayout()->addLayout(header);
    // One button opens and closes the crop editor. While cropping, a click makes the same call as
    // Cancel, so it leaves without applyCrop(); otherwise it starts a crop.
    crop_ = new VToggleButton({QStringLiteral("Crop video"), QStringLiteral("crop"), std::nullopt, false,
                               QStringLiteral("Adjust the visible area \u2014 drag the frame like on your phone")},
                              false, [this] {
                                  if (store_.cropping()) store_.setCropping(false);
                                  else store_.startCrop();
                              });
    crop->addWidget(crop_);

    // The locks, the two buttons and the hint share this container, so follow() shows or hides the
    // whole editor with one call.
    cropEditor_ = new QWidget;
    auto* editor = new QVBoxLayout(cropEditor_);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(10);
    auto* locks = new WrapRow(4);
    for (CropAspectLock lock : allCases<CropAspectLock>()) {
        auto* option = new VOption(
            false, 5, [this, lock] { store_.setCropLock(lock); },
            optionText(QString::fromUtf8(lockLabel(lock)), DesignFonts::manrope(10, QFont::DemiBold),
                       QMargins(8, 4, 8, 4)));
        option->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        locks_[lock] = option;
        locks->addWidget(option);
    }
    editor->addWidget(locks);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    // Built in the on state, and follow() never changes it, so Done stays the highlighted one of
    // the pair while Cancel stays off.
    done_ = new VOption(
        true, 6, [this] { store_.applyCrop(); },
        optionText(QStringLiteral("Done"), DesignFonts::manrope(12, QFont::Bold), QMargins(0, 8, 0, 8)));
    auto* cancelText = new ThemedLabel(QStringLiteral("Cancel"), DesignFonts::manrope(12, QFont::Medium),
                                       [](const Tokens& t) { return t.muted; });
    cancelText->setAlignment(Qt::AlignCenter);
    // Muted whatever the tile's foreground: the label keeps its own colour.
    auto* cancelLabel = new QWidget;
    auto* cancelBox = new QVBoxLayout(cancelLabel);
    cancelBox->setContentsMargins(0, 8, 0, 8);
    cancelBox->addWidget(cancelText);
    // The wrapper is a plain QWidget without text of its own, so the name is given by hand.
    cancelLabel->setAccessibleName(QStringLiteral("Cancel"));
    cancel_ = new VOption(
        false, 6, [this] { store_.setCropping(false); }, cancelLabel);
    // These two tiles run an action instead of holding a choice, so they are announced as buttons.
    cancel_->setAccessibleRole(QAccessible::Button);
    done_->setAccessibleRole(QAccessible::Button);
    // The fill is a theme colour, so it is set through followTheme; set once, it would keep the
    // old theme's paper after a switch.
    followTheme(cancel_, [this] { cancel_->setOffFill(tokensFor(cancel_).paper); });
    buttons->addWidget(done_, 1);
    buttons->addWidget(cancel_, 1);
    editor->addLayout(buttons);
    editor->addWidget(new VHint(QStringLiteral("Drag inside the bright area to move it. Pull the corners to resize "
                                               "\u2014 just like cropping a photo on your phone."),
                                10));
    crop->addWidget(cropEditor_);
    column->addWidget(crop);

    // Window frame.
    VCard* frame = toolCard(EditorTool::frame, QStringLiteral("Window Frame"), 10);
    auto* frames = new QHBoxLayout;
    frames->setContentsMargins(0, 0, 0, 0);
    frames->setSpacing(6);
    for (WindowFrame f : allCases<WindowFrame>()) {
        auto* option = new VOption(
            false, 6, [this, f] { store_.edit([f](EditorSettings& s) { s.windowFrame = f; }); },
            optionText(QString::fromUtf8(frameLabel(f)), DesignFonts::manrope(12, QFont::Medium),
                       QMargins(0, 8, 0, 8)));
        frames_[f] = option;
        frames->addWidget(option);
    }
    frame->contentLayout()->addLayout(frames);
    frame->addWidget(
        new VHint(QStringLiteral("Wraps the recording in a window with a title bar and three window buttons."), 10));
    column->addWidget(frame);

    // Corner roundness.
    VCard* corners = toolCard(EditorTool::frame, QStringLiteral("Corner Roundness"), 10);
    // Runs from 0 to 32 in steps of 1. The row starts at the stored radius, and the binding takes
    // the settings field and radiusText, which writes 12 as 12px.
    radius_ = new VSliderRow(QStringLiteral("Radius"), QString(), store_.settings().borderRadius, 0, 32, 1);
    bindSliderRow(radius_, store_, field(&EditorSettings::borderRadius), radiusText);
    corners->addWidget(radius_);
    column->addWidget(corners);

    // Settings, crop editing and the lock change separately, so each signal runs the full
    // follow(). The braced list compiles only while the three signals have the same signature.
    for (auto signal : {&EditorStore::settingsChanged, &EditorStore::croppingChanged, &EditorStore::cropLockChanged})
        connect(&store_, signal, this, [this] { follow(); });
    // The signals report only later changes, so this first call replaces the off states used while
    // building. It must stay last, because follow() uses the controls created above.
    follow();
}

// Only reads the store and can run any number of times. It runs on every settings change,
// including those of other tools, which is why the toggles' options are compared before they are
// set again.
void FramePanel::follow() {
    const EditorSettings& s = store_.settings();
    const bool cropping = store_.cropping();
    for (auto& [a, option] : aspects_) option->setOn(s.aspectRatio == a);
    // With the automatic ratio the follow toggle and its hint are hidden, but cursorFollow keeps
    // its value, so an earlier choice shows again once a fixed ratio is picked.
    const bool fixed = s.aspectRatio != AspectRatio::auto_;
    follow_->setVisible(fixed);
    VToggleButton::Options o = follow_->options();
    const QString title = s.cursorFollow ? QStringLiteral("Follow Cursor: On") : QStringLiteral("Follow Cursor");
    if (o.title != title) {
        o.title = title;
        follow_->setOptions(o);
    }
    follow_->setOn(s.cursorFollow);
    followHint_->setVisible(fixed && s.cursorFollow);

    // Needs a stored crop and a closed editor, so Reset cannot remove the crop while it is being
    // adjusted.
    reset_->setVisible(s.crop && !cropping);
    VToggleButton::Options c = crop_->options();
    // An open editor wins over a stored crop. With a crop of 0.9 by 0.75 the closed toggle reads
    // "Edit crop" and shows the size; opening it changes the title to "Adjusting crop…" and drops
    // the size.
    c.title = cropping  ? QStringLiteral("Adjusting crop\u2026")
              : !s.crop ? QStringLiteral("Crop video")
                        : QStringLiteral("Edit crop");
    // The crop is optional, and it is dereferenced only on the branch that has just found it
    // present.
    c.trailing = s.crop && !cropping ? std::optional<QString>(cropSizeText(*s.crop)) : std::nullopt;
    if (c.title != crop_->options().title || c.trailing != crop_->options().trailing) crop_->setOptions(c);
    crop_->setOn(cropping);
    cropEditor_->setVisible(cropping);
    // Updated even while the editor is hidden, so the right lock is already lit when it opens.
    for (auto& [lock, option] : locks_) option->setOn(store_.cropLock() == lock);

    for (auto& [f, option] : frames_) option->setOn(s.windowFrame == f);
}

}  // namespace vantrel
