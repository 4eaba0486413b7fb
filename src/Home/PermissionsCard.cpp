/*
 * Turns the latest answer of a CaptureProbe into two permission rows or, when both abilities are
 * there, one confirming line. While the card is shown, tick() puts the question at intervals; the
 * answer comes back through resultChanged, and refresh() reads it and sets the rows, their
 * explanations and the visible page. A "Grant" button unfolds its row's explanation and has the
 * probe ask again. The probe and the scheduler are held by reference and must outlive the card.
 */
#include "Home/PermissionsCard.h"

#include "Design/DesignFonts.h"
#include "Design/KeyCap.h"
#include "Design/Surfaces.h"
#include "Design/Theme.h"
#include "Design/VBtn.h"
#include "Design/VCard.h"
#include "Design/VChip.h"
#include "Home/CaptureProbe.h"
#include "Design/SymbolGlyph.h"
#include "Design/Paragraph.h"
#include "Design/ThemedLabel.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

namespace {

// Handed to glyphs and labels as a function, so that they pick the colour from the tokens they are
// given instead of holding one fixed colour.
QColor ink(const Tokens& t) { return t.ink; }

// The explanations for a display that was asked and lacks something; refresh() uses problemText()
// instead when the display could not be asked.
const QString kNoScreen = QStringLiteral(
    "The X server lacks the shared-memory (MIT-SHM) or cursor (XFixes) extension Vantrel records with. Turn them "
    "on in the X server's configuration, or log in to a standard Xorg session.");
const QString kNoClicks = QStringLiteral(
    "The X server lacks the XInput2 extension, so clicks can't be seen. Takes still record, without auto-zooms "
    "from clicks.");

// What keeps both rows off when the display itself was not asked.
QString problemText(const CaptureProbe::Result& r) {
    // The Wayland text is passed on as it stands, while the next two cases set the error into a
    // sentence. An empty result means no such problem, and refresh() then gives each row its own
    // explanation.
    switch (r.problem) {
        case CaptureProbe::Problem::wayland: return r.error;
        case CaptureProbe::Problem::missingProgram:
            return QStringLiteral("Vantrel's capture program is missing (%1). Reinstall Vantrel to record.")
                .arg(r.error);
        case CaptureProbe::Problem::noDisplay:
            return QStringLiteral("Vantrel can't reach the X display (%1). Start Vantrel inside your X11 session.")
                .arg(r.error);
        case CaptureProbe::Problem::none: break;
    }
    return {};
}

// The single line shown while everything is in place: mint, 40 points high.
class Confirmation : public QWidget {
public:
    Confirmation() {
        setFixedHeight(40);
        repaintOnThemeChange(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, 14, 0);
        row->setSpacing(8);
        row->addWidget(new SymbolGlyph(QStringLiteral("checkmark.shield"), 13, ink, SymbolGlyph::lineFrame(13)));
        auto* text = new ThemedLabel(QStringLiteral("Screen recording and click tracking are on"),
                                     DesignFonts::manrope(12, QFont::DemiBold), ink);
        text->setMinimumScale(0.85);
        row->addWidget(text, 1);
    }

protected:
    // Only the surface is painted here; the glyph and the text are child widgets, which Qt draws
    // on top. The tokens are fetched at each paint, so a repaint is enough to take on a new theme.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const Tokens t = tokensFor(this);
        paintCardSurface(p, t, rect(), 6, t.mintSoft);
    }
};

}  // namespace

// The chip and the button both exist for the whole life of the row, and setGranted() shows one of
// the two.
PermissionRow::PermissionRow(const QString& symbol, const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent) {
    setAccessibleName(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new SymbolGlyph(symbol, 14, ink, SymbolGlyph::lineFrame(14, 22)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new ThemedLabel(title, DesignFonts::manrope(13, QFont::Bold), ink));
    // As many lines as the detail needs in a narrow column.
    texts->addWidget(
        new Paragraph(detail, DesignFonts::manrope(10.5, QFont::Normal), [](const Tokens& t) { return t.muted; }));
    row->addLayout(texts, 1);

    on_ = new VChip(ChipStyle{QStringLiteral("On"), QStringLiteral("checkmark"), {}, false, 24});
    followTheme(on_, [this] {
        // The present style is read back and only its fill replaced, so the label, symbol and
        // height given above stay as they are.
        ChipStyle s = on_->chipStyle();
        s.fill = Theme::shared().mint();
        on_->setStyle(s);
    });
    on_->setAccessibleName(title + QStringLiteral(": on"));
    grant_ = new VBtn({.title = QStringLiteral("Grant"), .variant = VButtonVariant::accent, .size = VButtonSize::xs},
                      [this] {
                          // The explanation opens before the action runs. The action asks the
                          // probe again, and if the answer comes at once, setGranted(true) can
                          // still close the explanation; in the opposite order it would open below
                          // a row that is already on.
                          explanation_->setVisible(!explanation_->text().isEmpty());
                          if (grantAction_) grantAction_();
                      });
    grant_->setAccessibleName(QStringLiteral("Grant ") + title.toLower());
    row->addWidget(on_, 0, Qt::AlignVCenter);
    row->addWidget(grant_, 0, Qt::AlignVCenter);
    column->addLayout(row);

    explanation_ = new VHint({}, 10.5);
    explanation_->setVisible(false);
    column->addWidget(explanation_);
    // Gives the row a definite start: button shown, chip hidden.
    setGranted(false);
}

// Turning on closes the explanation, but turning off does not open it. An explanation the user has
// opened therefore stays open when later answers are still negative.
void PermissionRow::setGranted(bool granted) {
    granted_ = granted;
    on_->setVisible(granted);
    grant_->setVisible(!granted);
    if (granted) explanation_->setVisible(false);
}

// Changes the words without opening anything: an open explanation stays open with the new text and
// a closed one stays closed. Empty text closes it, so no blank hint takes up room.
void PermissionRow::setExplanation(const QString& text) {
    explanation_->setText(text);
    if (text.isEmpty()) explanation_->setVisible(false);
}

void PermissionRow::showExplanation() { explanation_->setVisible(!explanation_->text().isEmpty()); }

QString PermissionRow::explanation() const { return explanation_->text(); }
// Asks for the row's own setting. isVisible() would also be false whenever a parent is hidden, for
// example before the window is shown.
bool PermissionRow::explanationShown() const { return !explanation_->isHidden(); }

PermissionsCard::PermissionsCard(CaptureProbe& probe, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), probe_(probe), scheduler_(scheduler) {
    setAccessibleName(QStringLiteral("Permissions"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    confirmation_ = new Confirmation;
    stack_->addWidget(confirmation_);

    card_ = new VCard(QStringLiteral("Permissions"), std::nullopt, 10);
    followTheme(card_, [this] { card_->setBand(Theme::shared().mintSoft()); });
    screen_ = new PermissionRow(QStringLiteral("rectangle.dashed.badge.record"), QStringLiteral("Screen recording"),
                                QStringLiteral("Captures the display (and system audio)."));
    clicks_ = new PermissionRow(QStringLiteral("cursorarrow.click.2"), QStringLiteral("Click tracking"),
                                QStringLiteral("XInput2 lets Vantrel see clicks for auto-zoom."));
    // Nothing can be granted from inside the application on X11: "Grant"
    // explains what to change and asks again at once.
    screen_->setGrant([this] { probe_.check(); });
    clicks_->setGrant([this] { probe_.check(); });
    card_->addWidget(screen_);
    card_->addWidget(clicks_);
    stack_->addWidget(card_);

    // Connected before the first question, which is put only in showEvent(), so that its answer is
    // not missed.
    connect(&probe_, &CaptureProbe::resultChanged, this, &PermissionsCard::refresh);
    refresh();
}

bool PermissionsCard::showsConfirmation() const { return stack_->currentWidget() == confirmation_; }

// Example: if the screen can be captured but clicks can't be seen, the first row shows its chip,
// the second its button with the XInput2 text ready, and the card stays. Only with both on does
// the confirmation take over.
void PermissionsCard::refresh() {
    const auto& r = probe_.result();
    // Before the first answer the result is empty; testing it first keeps it from being
    // dereferenced and makes both values false.
    const bool screen = r && r->screen, clicks = r && r->clicks;
    screen_->setGranted(screen);
    clicks_->setGranted(clicks);
    // Has to follow setGranted(false), which has just shown the buttons. The first answer brings
    // them back through the same call where they are needed.
    if (!r) {
        // Before the first answer nothing is claimed either way.
        for (PermissionRow* row : {screen_, clicks_}) row->grantButton()->hide();
    }
    // Such a problem concerns the whole display, so one text replaces both rows' explanations.
    const QString problem = r ? problemText(*r) : QString();
    screen_->setExplanation(problem.isEmpty() ? kNoScreen : problem);
    clicks_->setExplanation(problem.isEmpty() ? kNoClicks : problem);
    // Nothing in a Wayland session can be granted: the card says so at once, once.
    if (r && r->problem == CaptureProbe::Problem::wayland) screen_->showExplanation();
    stack_->setCurrentWidget(screen && clicks ? confirmation_ : static_cast<QWidget*>(card_));
    // The page or the texts may have changed the size this card asks for, so the surrounding
    // layout is told to look again.
    updateGeometry();
}

// Counts the questions put by the polling; those from the "Grant" buttons go straight to the probe
// and leave ticks_ alone.
void PermissionsCard::tick() {
    ++ticks_;
    probe_.check();
}

void PermissionsCard::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A held handle means the polling already runs, so a repeated show event neither asks an extra
    // time nor starts a second task.
    if (!poll_) {
        tick();
        poll_ = scheduler_.every(pollInterval, [this] { tick(); });
    }
}

void PermissionsCard::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Ends the polling, and the empty handle makes the next showEvent() ask at once again.
    poll_.reset();
}

}  // namespace vantrel
