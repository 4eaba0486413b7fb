/*
 * Builds the AI Edit panel: the run button with its credit line, the editing modes, the option
 * switches and the report card. The choices live in the store as JSON and the panel keeps no copy.
 * A control changes them through change(), and the store's signal brings the result back to the
 * controls. The follow methods each redraw one part from the store or the account, and the
 * constructor calls them all once after the widgets exist.
 */
#include "Editor/Inspector/AIEditPanel.h"

#include "Cloud/VantrelAccount.h"
#include "Design/CardIconButton.h"
#include "Design/DesignFonts.h"
#include "Design/InspectorAction.h"
#include "Design/KeyCap.h"
#include "Design/VBtn.h"
#include "Design/VCard.h"
#include "Design/VOption.h"
#include "Design/VSegmented.h"
#include "Design/VTextField.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/AIReportCard.h"
#include "Editor/Inspector/CaptionLookPicker.h"
#include "Editor/Inspector/DetailTile.h"
#include "Editor/Inspector/PanelText.h"
#include "Design/SymbolGlyph.h"
#include "Editor/Inspector/ToolCard.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

using PanelText::q;

namespace {

// One row for each mode tile; the tiles appear in the order of the array below.
struct ModeInfo {
    EditMode mode;
    const char* symbol;
    const char* name;
    const char* description;
};
constexpr ModeInfo kModes[] = {
    {EditMode::auto_, "sparkles", "Auto", "Looks at how much you talk and how much the screen moves, then picks"},
    {EditMode::maxTrim, "scissors", "Max trim", "Fast and tight: every pause, filler and weak line goes"},
    {EditMode::balanced, "slider.horizontal.3", "Balanced", "Natural pace for tutorials and demos"},
    {EditMode::long_, "text.alignleft", "Keep it long", "Only mistakes and long silences go; your pacing stays"},
    {EditMode::gameplay, "gamecontroller", "Gameplay", "The action stays; only dead time like menus and loading goes"},
};

// The pointer to member lets one loop build a switch, flip its option and show its state without a
// case for each. followOptions() looks up a button for every row, so rows and buttons must both
// come from this table.
struct ToggleInfo {
    AIEditPanel::Toggle toggle;
    const char* title;
    const char* symbol;
    bool AIEditOptions::*field;
    const char* help;  // null: none
};
constexpr ToggleInfo kToggles[] = {
    {AIEditPanel::Toggle::removeSilences, "Remove silences", "speaker.slash", &AIEditOptions::removeSilences, nullptr},
    {AIEditPanel::Toggle::keepSilentDemo, "Keep silent demo parts", "cursorarrow.click.2",
     &AIEditOptions::keepSilentDemo, "Silent stretches where you click, type or scroll stay in"},
    {AIEditPanel::Toggle::speedRamps, "Speed up silent parts", "forward.fill", &AIEditOptions::speedRamps,
     "Silent stretches where the screen is busy run at 2\u20133\u00d7 instead of being cut"},
    {AIEditPanel::Toggle::removeFillers, "Cut um, uh and fillers", "text.badge.minus", &AIEditOptions::removeFillers,
     nullptr},
    {AIEditPanel::Toggle::cutRetakes, "Cut retakes and mistakes", "arrow.uturn.backward", &AIEditOptions::cutRetakes,
     "When you stumble and say it again, keep the last good take"},
    {AIEditPanel::Toggle::captions, "Captions", "captions.bubble", &AIEditOptions::captions, nullptr},
    {AIEditPanel::Toggle::zooms, "Zoom on key moments", "plus.magnifyingglass", &AIEditOptions::zooms, nullptr},
    {AIEditPanel::Toggle::animations, "Animations from the toolbox", "sparkles", &AIEditOptions::animations, nullptr},
    {AIEditPanel::Toggle::chapters, "Chapters", "list.bullet.rectangle", &AIEditOptions::chapters, nullptr},
    {AIEditPanel::Toggle::useModel, "Use the AI model", "brain", &AIEditOptions::useModel,
     "Off = a free quick clean on this computer (silences, fillers, obvious retakes)"},
};

DetailTileStyle modeStyle(const char* symbol) {
    DetailTileStyle s;
    s.symbol = QString::fromUtf8(symbol);
    s.symbolSize = 12;
    s.symbolFrame = 16;
    s.titleFont = DesignFonts::manrope(12.5, QFont::DemiBold);
    s.detailFont = DesignFonts::manrope(10, QFont::Normal);
    s.detailMaxLines = 2;
    // Derived from the tile's own foreground, so the detail line keeps its contrast with the title
    // whatever colour the tile is using.
    s.detailColor = [](const Tokens&, bool, const QColor& fg) { return withOpacity(fg, 0.75); };
    s.padding = QMarginsF(10, 7, 10, 7);
    s.spacing = 8;
    s.lineGap = 1;
    return s;
}

}  // namespace

// The checks go from the free case to the paid one, so a price is shown only when the model is on
// and the user is signed in. With 2 needed and 5 left it reads "Uses 2 credits", "5 left" and
// "takes about a minute", joined by the separator; with 1 needed the "s" is dropped, and an
// unknown balance leaves its part out.
QString AIEditPanel::modeLine(bool useModel, bool signedIn, int64_t needed, std::optional<int64_t> balance) {
    if (!useModel) return QStringLiteral("Quick clean on this computer: silences, fillers and obvious retakes. Free.");
    if (!signedIn)
        return QStringLiteral(
            "Sign in for the full edit: it listens to every word and watches the screen. "
            "Without it you get the free quick clean.");
    QString line = QStringLiteral("Uses ") + QString::number(needed) + QStringLiteral(" credit");
    if (needed != 1) line += QLatin1Char('s');
    if (balance) line += PanelText::dot() + QString::number(*balance) + QStringLiteral(" left");
    return line + PanelText::dot() + QStringLiteral("takes about a minute");
}

AIEditOptions AIEditPanel::readOptions(const EditorStore& store) {
    // Stored JSON of the wrong shape makes get() throw. The panel then works from the defaults as
    // a whole, not from half-read values, and the next change() writes a complete set in its
    // place.
    try {
        return store.aiOptions().get<AIEditOptions>();
    } catch (const std::exception&) {
        return AIEditOptions{};
    }
}

// Builds the cards, then connects the signals, then fills in the state. The follow methods use
// nearly every widget made here, so they must not run earlier.
AIEditPanel::AIEditPanel(EditorStore& store, VantrelAccount& account, QWidget* parent)
    : QWidget(parent), store_(store), account_(&account) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column_ = this;

    // AI Edit.
    first_ = toolCard(EditorTool::ai, QStringLiteral("AI Edit"), 10);
    run_ = new InspectorAction({QStringLiteral("Edit my video"), QStringLiteral("wand.and.stars"), false, true, false},
                               [this] { store_.runAIEdit(); });
    first_->addWidget(run_);
    modeHint_ = new VHint(QString(), 10.5);
    first_->addWidget(modeHint_);
    VBtn::Options accountOptions;
    accountOptions.title = QStringLiteral("Sign in to Vantrel");
    accountOptions.systemImage = QStringLiteral("person.crop.circle");
    accountOptions.size = VButtonSize::xs;
    // Made without an action; followAccount() gives it one, along with its title, whenever it
    // shows the button.
    accountButton_ = new VBtn(accountOptions);
    first_->contentLayout()->addWidget(accountButton_, 0, Qt::AlignLeft);
    noAudio_ = new VHint(QStringLiteral("No audio in this one, so it cuts by what happens on screen."), 10.5);
    // Set once, since whether the recording has sound is read from the session and not followed by
    // a signal here.
    noAudio_->setVisible(!store.session().meta.hasAudio);
    first_->addWidget(noAudio_);
    // Holds the icon, message and dismiss button together so that followError() can show or hide
    // them as one.
    errorRow_ = new QWidget;
    auto* error = plainRow(6);
    errorRow_->setLayout(error);
    error->addWidget(
        new SymbolGlyph(QStringLiteral("exclamationmark.triangle.fill"), 12, [](const Tokens& t) { return t.danger; }),
        0, Qt::AlignTop);
    errorText_ = new VHint(QString(), 11);
    error->addWidget(errorText_, 1, Qt::AlignTop);
    dismiss_ = new CardIconButton({QStringLiteral("xmark"), false, false, QStringLiteral("Dismiss")},
                                  [this] { store_.dismissAIError(); });
    error->addWidget(dismiss_, 0, Qt::AlignTop);
    first_->addWidget(errorRow_);
    // Each time the card comes into view the balance is asked for afresh.
    first_->installEventFilter(this);
    column->addWidget(first_);

    // How hard to cut.
    VCard* modes = toolCard(EditorTool::ai, QStringLiteral("How hard to cut"), 6);
    for (const ModeInfo& m : kModes) {
        const EditMode mode = m.mode;
        // The click changes only the stored options, by way of apply(); which tile looks selected
        // is settled by followOptions().
        auto* tile = new DetailTile(modeStyle(m.symbol), QString::fromUtf8(m.name), QString::fromUtf8(m.description),
                                    false, [this, mode] { change([mode](AIEditOptions& o) { apply(mode, o); }); });
        modes_[mode] = tile;
        modes->addWidget(tile);
    }
    column->addWidget(modes);

    // What it may do.
    VCard* may = toolCard(EditorTool::ai, QStringLiteral("What it may do"), 8);
    for (const ToggleInfo& info : kToggles) {
        // Copied out of the row so the callback can capture it by value and flip exactly that
        // option.
        const auto field = info.field;
        auto* toggle =
            new VToggleButton({QString::fromUtf8(info.title), QString::fromUtf8(info.symbol), QStringLiteral("On"),
                               false, info.help ? std::optional<QString>(QString::fromUtf8(info.help)) : std::nullopt},
                              true, [this, field] { change([field](AIEditOptions& o) { o.*field = !(o.*field); }); });
        toggles_[info.toggle] = toggle;
        may->addWidget(toggle);
        // Added inside the loop so the look picker sits directly under its switch. followOptions()
        // uses looks_ without a test, so the captions row has to stay in kToggles.
        if (info.toggle == Toggle::captions) {
            std::vector<VSegmented::Option> looks;
            for (CaptionLook look : allCases<CaptionLook>())
                looks.push_back({QVariant(int(look)), CaptionLookPicker::lookName(look)});
            looks_ = new VSegmented(looks, QVariant(int(CaptionLook::karaoke)), 30);
            looks_->setAccessibleName(QStringLiteral("Look of the captions it adds"));
            looks_->setOnSelect([this](const QVariant& v) {
                change([look = CaptionLook(v.toInt())](AIEditOptions& o) { o.captionLook = look; });
            });
            may->addWidget(looks_);
        }
        // The same arrangement for densities_, which likewise depends on the animations row being
        // in the table.
        if (info.toggle == Toggle::animations) {
            std::vector<VSegmented::Option> densities;
            for (AIEditOptions::Density d : allCases<AIEditOptions::Density>()) {
                QString name = q(rawValue(d));
                // Turns the raw value into a label: "medium" would read "Medium". Indexing the
                // first letter requires a raw value that is not empty.
                name[0] = name[0].toUpper();
                densities.push_back({QVariant(int(d)), name});
            }
            densities_ = new VSegmented(densities, QVariant(int(AIEditOptions::Density::medium)), 30);
            densities_->setAccessibleName(QStringLiteral("How many animations"));
            densities_->setOnSelect([this](const QVariant& v) {
                change([d = AIEditOptions::Density(v.toInt())](AIEditOptions& o) { o.density = d; });
            });
            may->addWidget(densities_);
        }
    }
    notes_ = new VTextField(QStringLiteral("Notes for the editor (optional): who it's for, what to stress"), QString(),
                            false, 30);
    // Saved on each change of the text, so the notes need no separate confirm step.
    notes_->setOnTextChange(
        [this](const QString& text) { change([text = text.toStdString()](AIEditOptions& o) { o.notes = text; }); });
    may->addWidget(notes_);
    column->addWidget(may);

    // The account part follows too, because switching the model on or off changes the credit line
    // and whether the account button is needed.
    connect(&store, &EditorStore::aiOptionsChanged, this, [this] {
        followOptions();
        followAccount();
    });
    connect(&store, &EditorStore::aiRunningChanged, this, [this] { followRun(); });
    connect(&store, &EditorStore::aiStageChanged, this, [this] { followRun(); });
    connect(&store, &EditorStore::aiErrorChanged, this, [this] { followError(); });
    // The run button is refreshed as well as the card: its title becomes "Edit again" once there
    // is a report.
    connect(&store, &EditorStore::aiReportChanged, this, [this] {
        followRun();
        followReport();
    });
    // Any of these can change the price, the balance or the sign-in state, so they share one
    // handler that works everything out again.
    for (auto signal :
         {&VantrelAccount::signingInChanged, &VantrelAccount::creditsChanged, &VantrelAccount::packCreditsChanged,
          &VantrelAccount::secondsPerCreditChanged, &VantrelAccount::uidChanged, &VantrelAccount::restored})
        connect(&account, signal, this, [this] { followAccount(); });
    // Nothing has been signalled yet, so the starting state is drawn here. This also replaces the
    // placeholder "On" of each switch with its real state.
    followOptions();
    followRun();
    followAccount();
    followError();
    followReport();
}

bool AIEditPanel::eventFilter(QObject* watched, QEvent* event) {
    // Only watches: the result comes from the base class, which lets the event go on to the card.
    if (watched == first_ && event->type() == QEvent::Show && account_) account_->refreshCredits();
    return QWidget::eventFilter(watched, event);
}

// Reads, alters and writes back the whole set. Starting from the stored value instead of from the
// widgets means one control cannot undo what another has just saved.
void AIEditPanel::change(const std::function<void(AIEditOptions&)>& edit) {
    AIEditOptions o = readOptions(store_);
    edit(o);
    Json j = o;
    // Stored at once, so the next recording starts with the same choices.
    store_.setAIOptions(std::move(j));
}

void AIEditPanel::followOptions() {
    const AIEditOptions o = readOptions(store_);
    // Comparing every tile with the one stored mode also switches the previous tile off.
    for (auto& [mode, tile] : modes_) tile->setOn(o.mode == mode);
    for (const ToggleInfo& info : kToggles) {
        VToggleButton* toggle = toggles_.at(info.toggle);
        const bool on = o.*(info.field);
        VToggleButton::Options opts = toggle->options();
        const QString trailing = on ? QStringLiteral("On") : QStringLiteral("Off");
        // Options are replaced only when the word really changes, which spares the untouched
        // switches an update each time another one is flipped.
        if (opts.trailing != trailing) {
            opts.trailing = trailing;
            toggle->setOptions(opts);
        }
        toggle->setOn(on);
    }
    // Keeping silent demos has a meaning only while silences are being removed. The switch is
    // hidden, not reset, so the earlier choice is there when it comes back. The pickers for
    // caption look and animation density below are treated the same way.
    toggles_.at(Toggle::keepSilentDemo)->setVisible(o.removeSilences);
    looks_->setVisible(o.captions);
    looks_->setSelection(QVariant(int(o.captionLook)));
    densities_->setVisible(o.animations);
    densities_->setSelection(QVariant(int(o.density)));
    notes_->setText(q(o.notes));
}

// While a run is going the button doubles as its status line: it shows the stage the store
// reports, or "Editing…" while that is empty.
void AIEditPanel::followRun() {
    InspectorAction::Options o = run_->options();
    if (store_.aiRunning()) {
        o.title = store_.aiStage().empty() ? QStringLiteral("Editing\u2026") : q(store_.aiStage());
        o.systemImage = QStringLiteral("waveform");
    } else {
        o.title = store_.aiReport() ? QStringLiteral("Edit again") : QStringLiteral("Edit my video");
        o.systemImage = QStringLiteral("wand.and.stars");
    }
    run_->setOptions(o);
    // Disabled during a run, so a second one cannot be started from this button.
    run_->setEnabled(!store_.aiRunning());
}

void AIEditPanel::followAccount() {
    const AIEditOptions o = readOptions(store_);
    VantrelAccount* account = account_;
    const bool signedIn = account && account->isSignedIn();
    // Stays empty until the account has a balance to give, which is different from zero: the
    // credit line leaves it out and no purchase is offered.
    std::optional<int64_t> balance;
    if (account && account->credits()) balance = account->credits()->total;
    // Without an account the 1 is never shown, because modeLine() returns before it gets to the
    // price when nobody is signed in.
    const int64_t needed = account ? account->creditsFor(store_.duration()) : 1;
    modeHint_->setText(modeLine(o.useModel, signedIn, needed, balance));

    VBtn::Options b = accountButton_->options();
    std::function<void()> action;
    bool shown = false;
    // Signing in comes first; buying is offered only to a signed-in user with the model on and 3
    // credits or fewer. A balance of 3 shows the offer and 4 hides the button.
    if (account && o.useModel && !signedIn) {
        shown = true;
        const bool waiting = account->signingIn();
        b.title = waiting ? QStringLiteral("Waiting for the browser\u2026") : QStringLiteral("Sign in to Vantrel");
        b.systemImage = QStringLiteral("person.crop.circle");
        // The same button starts the browser sign-in and cancels it.
        action = [this] {
            // Account and sign-in state are checked again at the click, since either may have
            // changed after the button was set up.
            if (!account_) return;
            if (account_->signingIn()) account_->cancelSignIn();
            else account_->signIn();
        };
    } else if (account && o.useModel && balance && *balance <= 3) {
        shown = true;
        b.title = QStringLiteral("Get ") + QString::number(account->packCredits()) + QStringLiteral(" more credits");
        b.systemImage = QStringLiteral("plus.circle");
        action = [this] {
            if (account_) account_->buyCredits();
        };
    }
    if (shown) {
        // Title and symbol are compared so that a refresh with nothing new leaves the options
        // alone. The action is set each time regardless, as it is what tells the sign-in case from
        // the purchase case.
        if (b.title != accountButton_->options().title || b.systemImage != accountButton_->options().systemImage)
            accountButton_->setOptions(b);
        accountButton_->setAction(std::move(action));
    }
    accountButton_->setVisible(shown);
}

// Clearing the error in the store is enough to hide the row; the dismiss button does just that and
// does not touch the widgets.
void AIEditPanel::followError() {
    const auto& error = store_.aiError();
    errorText_->setText(error ? q(*error) : QString());
    errorRow_->setVisible(error.has_value());
}

// Ends in one of three ways: no readable report removes the card, a report with a card already
// there updates it, and a first report creates one.
void AIEditPanel::followReport() {
    std::optional<AIEditReport> report;
    if (const auto& json = store_.aiReport()) {
        try {
            report = json->get<AIEditReport>();
        } catch (const std::exception&) {
            // A report that does not read shows no card; the edit itself stays.
        }
    }
    if (!report) {
        // Deleting the card also takes it out of the layout, and deleting null does nothing. The
        // pointer must be cleared, because the next report tests it to choose between updating and
        // creating.
        delete report_;
        report_ = nullptr;
        return;
    }
    if (report_) {
        report_->setReport(*report);
        return;
    }
    report_ = new AIReportCard(store_, *report);
    // The cast holds because the constructor installs a QVBoxLayout on this panel. Adding the card
    // there puts it below the other cards and makes it a child of the panel, which then frees it.
    static_cast<QVBoxLayout*>(layout())->addWidget(report_);
}

}  // namespace vantrel
