/*
 * Builds the settings page once, in the constructor: a fixed header above a scrolling column of
 * cards. The theme tiles, the colour well and Reset act on the Theme and the settings store, and
 * leave their own appearance to themeChanged(), which reads the state back into them whenever the
 * Theme reports a change. The editor choice works differently: the view holds its own copy, read
 * at construction and written out at every toggle.
 */
#include "Settings/SettingsView.h"

#include "Design/AccessibleControl.h"
#include "Design/ColorText.h"
#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/Ornament.h"
#include "Design/Shapes.h"
#include "Design/Springs.h"
#include "Design/Theme.h"
#include "Design/VBtn.h"
#include "Design/VCard.h"
#include "Design/VChip.h"
#include "Design/VOption.h"
#include "Home/BrandMark.h"
#include "Design/SymbolGlyph.h"
#include "Design/ThemedLabel.h"
#include "Home/ToggleRow.h"
#include "Platform/Core/SettingsStore.h"
#include "Platform/Desktop/Desktop.h"
#include "Settings/AISettingsCard.h"
#include "Design/ColorWell.h"
#include "Settings/ThemeTile.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace vantrel {

namespace {

// The button shows the host but opens the URL, so the two have to name the same site.
constexpr const char* kSiteHost = "vantrel.app";
constexpr const char* kSiteURL = "https://vantrel.app/";
QColor ink(const Tokens& t) { return t.ink; }

// The settings window's header strip: lilac, 55 points, an ink rule below.
class Header : public QWidget {
public:
    Header() {
        setFixedHeight(55);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const Tokens t = tokensFor(this);
        p.fillRect(rect(), t.lilac);
        p.fillRect(QRectF(0, height() - 1, width(), 1), t.ink);
    }
};

// The gear in its card-coloured circle, beside the window's title in words.
class GearBadge : public Ornament {
public:
    GearBadge() : Ornament(QSize(28, 28)) {}

protected:
    void paint(QPainter& p, const Tokens& t) override {
        p.setPen(QPen(t.ink, 1));
        p.setBrush(t.card);
        // A 1-pixel pen straddles its path. Moving each side in by half a pixel, from 0–28 to
        // 0.5–27.5, keeps the whole line inside the widget.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// A key combination on a small paper cap; a label to screen readers.
class ShortcutKeys : public QWidget, public AccessibleControl {
public:
    explicit ShortcutKeys(const QString& keys) : keys_(keys) { repaintOnThemeChange(this); }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return keys_; }
    // Leaves 8 pixels at each side and 2 above and below, as the text is drawn centred. Rounding
    // up keeps a fraction from cutting the text: an advance of 79.2 gives a width of 96.
    QSize sizeHint() const override {
        const QFontMetricsF fm(font());
        return {int(std::ceil(fm.horizontalAdvance(keys_) + 16)), int(std::ceil(fm.height() + 4))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens t = tokensFor(this);
        const QRectF r = strokeInset(rect(), 1);
        p.setPen(QPen(t.ink, 1));
        p.setBrush(t.paper);
        p.drawPath(continuousRoundedRect(r, 4));
        p.setFont(font());
        p.setPen(t.ink);
        p.drawText(rect(), Qt::AlignCenter, keys_);
    }

private:
    // Hides QWidget::font(), so sizeHint() measures with the very font paintEvent() draws with,
    // whatever the widget inherits.
    static QFont font() { return DesignFonts::geistMono(11, QFont::Normal); }
    QString keys_;
};

QWidget* shortcutRow(const QString& description, const QString& keys) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the description all spare width, which lines the caps up at the right
    // edge.
    h->addWidget(
        new ThemedLabel(description, DesignFonts::manrope(12, QFont::Normal), [](const Tokens& t) { return t.muted; }),
        1);
    h->addWidget(new ShortcutKeys(keys));
    return row;
}

// The band is passed as a Theme getter, such as &Theme::mintSoft, and called inside the callback,
// so each run fetches the colour the theme has then.
VCard* card(const QString& title, const QColor& (Theme::*band)() const, double spacing) {
    auto* c = new VCard(title, std::nullopt, spacing);
    followTheme(c, [c, band] { c->setBand((Theme::shared().*band)()); });
    return c;
}

}  // namespace

// theme, settings and account must not be null, since they are dereferenced at once; recordingCard
// may be, and is then left out. studioEditor_ is read through parts, which leaves it independent
// of the order in which the members are declared.
SettingsView::SettingsView(Parts parts, QWidget* parent)
    : QWidget(parent),
      theme_(*parts.theme),
      settings_(*parts.settings),
      studioEditor_(studioEditorStored(*parts.settings)) {
    repaintOnThemeChange(this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(header());

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own: a focused control scrolls itself into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The column follows the viewport's width, as there is no horizontal bar to reach anything
    // beyond it. The vertical bar is hidden too, but the wheel and focus changes still scroll.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the paper from paintEvent() show through. The child selectors reach the viewport's
    // direct child, the column, and stop there, so this rule doesn't touch the cards' backgrounds.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* column = new QWidget;
    auto* cards = new QVBoxLayout(column);
    cards->setContentsMargins(20, 20, 20, 20);
    cards->setSpacing(16);
    cards->addWidget(appearanceCard());
    cards->addWidget(editorCard());
    account_ = new AISettingsCard(*parts.account);
    cards->addWidget(account_);
    if (parts.recordingCard) cards->addWidget(parts.recordingCard);
    cards->addWidget(shortcutsCard());
    cards->addWidget(aboutCard());
    // Takes up the height left over, or the cards would be spread out in a tall window.
    cards->addStretch(1);
    scroll->setWidget(column);
    page->addWidget(scroll, 1);

    connect(&theme_, &Theme::changed, this, &SettingsView::themeChanged);
    // Fills in what the builders left open, such as the well's empty text. It must come after
    // appearanceCard(), which creates the well and the Reset button it dereferences.
    themeChanged();
}

// Only the exact text "classic" turns the studio off; a missing value becomes an empty string and,
// like any other text, means studio.
bool SettingsView::studioEditorStored(const SettingsStore& settings) {
    return settings.string(QStringLiteral("editorLayout")).value_or(QString()) != QStringLiteral("classic");
}

QString SettingsView::versionText() {
    const QString v = QCoreApplication::applicationVersion();
    return QStringLiteral("Version ") + (v.isEmpty() ? QStringLiteral("dev") : v);
}

QString SettingsView::aboutNote() {
    return QStringLiteral(
        "Native recorder and editor. Recording, editing and export happen on this computer. Only when you run an "
        "AI Edit with the Vantrel model while signed in are the recording's voice and a few screen frames sent to "
        "the Vantrel web service, to plan that edit.");
}

void SettingsView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tokensFor(this).paper);
}

QWidget* SettingsView::header() {
    auto* bar = new Header;
    auto* h = new QHBoxLayout(bar);
    // The bottom margin of 1 keeps the contents off the ink rule, which Header paints in the last
    // of its 55 pixel rows.
    h->setContentsMargins(16, 0, 16, 1);
    h->setSpacing(10);
    auto* gear = new SymbolGlyph(QStringLiteral("gearshape"), 13, ink, SymbolGlyph::lineFrame(13, 28));
    auto* badge = new GearBadge;
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(gear, 0, Qt::AlignCenter);
    h->addWidget(badge, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addStretch(1);
    titles->addWidget(new VLabel(QStringLiteral("Vantrel"), 11));
    titles->addWidget(new ThemedLabel(QStringLiteral("Settings"), DesignFonts::manrope(15, QFont::Black), ink));
    titles->addStretch(1);
    h->addLayout(titles);
    h->addStretch(1);
    return bar;
}

QWidget* SettingsView::appearanceCard() {
    auto* c = card(QStringLiteral("Appearance"), &Theme::lilacSoft, 12);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    for (Theme::Preset preset : Theme::allPresets) {
        auto* tile = new ThemeTile(preset, preset == theme_.preset(), {});
        // The tile isn't marked here: themeChanged() sets the mark on every entry of tiles_, so
        // the same pass clears the tile that was on before.
        tile->setAction([this, preset] { theme_.apply(preset); });
        tiles->addWidget(tile, 1);
        tiles_.push_back(tile);
    }
    c->contentLayout()->addLayout(tiles);

    auto* accent = new QHBoxLayout;
    accent->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(fieldHeading(QStringLiteral("Accent color")));
    texts->addWidget(
        new VHint(QStringLiteral("Re-tints buttons, selections and the timeline. Hard shadows and ink stay."), 10.5));
    accent->addLayout(texts, 1);
    well_ = new ColorWell(QString(), 44, 32, [this](const QString& text) {
        // A text that can't be read as a colour leaves the accent as it is.
        if (auto color = colorFromHexString(text)) theme_.setAccent(*color, true);
    });
    accent->addWidget(well_, 0, Qt::AlignVCenter);
    reset_ =
        new VBtn({.title = QStringLiteral("Reset"), .variant = VButtonVariant::white, .size = VButtonSize::xs}, [this] {
            // Has to go first: themeChanged() shows Reset as long as this key holds a text, so a
            // change reported by apply() must find it gone.
            settings_.remove(QStringLiteral("accentOverride"));
            theme_.apply(theme_.preset());
        });
    accent->addWidget(reset_, 0, Qt::AlignVCenter);
    c->contentLayout()->addLayout(accent);
    return c;
}

QWidget* SettingsView::editorCard() {
    auto* c = card(QStringLiteral("Editor"), &Theme::mintSoft, 10);
    studio_ = new ToggleRow(
        QStringLiteral("Dark Studio editor"), QStringLiteral("square.3.layers.3d"), [this] { return studioEditor_; },
        [this] {
            // The flag is flipped first, as the text is chosen from its new value: with nothing
            // stored it starts true, so the first click stores "classic".
            studioEditor_ = !studioEditor_;
            settings_.setValue(QStringLiteral("editorLayout"),
                               studioEditor_ ? QStringLiteral("studio") : QStringLiteral("classic"));
        },
        QStringLiteral("Layers, canvas and Style · Motion · Finish panels in a dark studio"));
    c->addWidget(studio_);
    c->addWidget(new VHint(QStringLiteral("Applies the next time you open a recording."), 11));
    return c;
}

// These rows are labels only and register no keys, so a shortcut changed where it is caught has to
// be changed here as well.
QWidget* SettingsView::shortcutsCard() {
    auto* c = card(QStringLiteral("Shortcuts"), &Theme::mintSoft, 8);
    c->addWidget(shortcutRow(QStringLiteral("Start / stop recording (in the app)"), QStringLiteral("Ctrl+Shift+R")));
    c->addWidget(shortcutRow(QStringLiteral("Stop recording (anywhere)"), QStringLiteral("Ctrl+Alt+S")));
    c->addWidget(shortcutRow(QStringLiteral("Mark a zoom while recording (anywhere)"), QStringLiteral("Ctrl+Alt+Z")));
    c->addWidget(shortcutRow(QStringLiteral("Pause or resume recording (anywhere)"), QStringLiteral("Ctrl+Alt+P")));
    c->addWidget(shortcutRow(QStringLiteral("Export from the editor"), QStringLiteral("Ctrl+E")));
    return c;
}

QWidget* SettingsView::aboutCard() {
    auto* c = card(QStringLiteral("About"), &Theme::indigoSoft, 8);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new BrandMark(34), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ThemedLabel(QStringLiteral("Vantrel for Linux"), DesignFonts::manrope(14, QFont::Black), ink));
    texts->addWidget(new ThemedLabel(versionText(), DesignFonts::geistMono(11, QFont::Normal),
                                     [](const Tokens& t) { return t.muted; }));
    row->addLayout(texts, 1);
    auto* site = new VBtn({.title = QLatin1String(kSiteHost),
                           .systemImage = QStringLiteral("safari"),
                           .variant = VButtonVariant::white,
                           .size = VButtonSize::xs},
                          [] { Desktop::openUrl(QUrl(QLatin1String(kSiteURL))); });
    site->setAccessibleName(QLatin1String(kSiteHost));
    row->addWidget(site, 0, Qt::AlignVCenter);
    c->contentLayout()->addLayout(row);
    c->addWidget(new VHint(aboutNote(), 10.5));
    return c;
}

void SettingsView::themeChanged() {
    for (ThemeTile* tile : tiles_) tile->setOn(tile->preset() == theme_.preset());
    // hexString() may have no result; the fixed text then keeps the well and its accessible name
    // filled.
    const QString accent = hexString(theme_.accent()).value_or(QStringLiteral("#FF7A1A"));
    well_->setColorText(accent);
    well_->setAccessibleName(QStringLiteral("Accent color ") + accent);
    // Without a stored override there is nothing to reset, so the button is hidden.
    reset_->setVisible(settings_.string(QStringLiteral("accentOverride")).has_value());
}

}  // namespace vantrel
