/*
 * Builds the recording controls once and afterwards only refreshes them from the RecorderStore. A
 * control's callback calls the store, the store's signals come back into sync(), and sync() writes
 * the values into the widgets. Display rows differ, since their number varies: rebuildDisplays()
 * replaces them when the devices change, and sync() then marks the chosen one. The sound server is
 * polled between showEvent() and hideEvent(), and its answers end in sync() as well. The store is
 * held by reference and must outlive the card.
 */
#include "Home/NewRecordingCard.h"

#include "Design/KeyCap.h"
#include "Design/Theme.h"
#include "Design/VBtn.h"
#include "Design/VCard.h"
#include "Design/VSegmented.h"
#include "Home/DeviceMenu.h"
#include "Home/DisplayOption.h"
#include "Home/FailureBanner.h"
#include "Design/ThemedLabel.h"
#include "Home/SoundServerProbe.h"
#include "Home/ToggleRow.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

namespace {

using Kind = RecorderStore::Phase::Kind;

// A failed take counts as rest: the banner reports it while the start button already offers a new
// take and the test button stays enabled. In any other phase the start button reads "Stop
// recording".
bool ready(const RecorderStore::Phase& phase) { return phase.is(Kind::idle) || phase.is(Kind::failed); }

// The returned layout is already part of the card, so rows the caller adds later land below the
// label in the order they are added.
QVBoxLayout* section(VCard* card, const QString& label) {
    auto* v = new QVBoxLayout;
    v->setSpacing(6);
    v->addWidget(fieldLabel(label));
    card->contentLayout()->addLayout(v);
    return v;
}

}  // namespace

// Only the "other" kind passes on the failure's own message. The first two kinds use fixed
// wording, so a message that comes with them is not shown.
QString NewRecordingCard::failureText(const RecorderStore::RecordFailure& f) {
    switch (f.kind) {
        case RecorderStore::RecordFailure::Kind::tooShort: return QStringLiteral("That take was too short to keep.");
        case RecorderStore::RecordFailure::Kind::needsScreenPermission:
            // No settings page can grant this on Linux: the text says what to change.
            return QStringLiteral(
                "Vantrel couldn't capture the screen: it needs an X11 session whose X server offers the "
                "shared-memory and cursor extensions. Log in to an Xorg session, then record again.");
        case RecorderStore::RecordFailure::Kind::other: return QString::fromStdString(f.message);
    }
    // Reached only by a value that matches no case. Without a default label a compiler can point
    // out a kind added to the enum but not handled here.
    return {};
}

// Ignores the failure and answers no for every kind. sync() still asks for each failure, so a kind
// that gains a settings page needs a change only here.
bool NewRecordingCard::failureOffersSettings(const RecorderStore::RecordFailure&) { return false; }

// A chosen microphone that is not listed gets the default's name, just like no choice at all. The
// stored id is left alone, so the device's own name returns once it is listed again.
QString NewRecordingCard::micMenuName(const RecorderStore& recorder) {
    if (const auto& id = recorder.options().micID)
        for (const auto& m : recorder.mics())
            if (m.id == *id) return QString::fromStdString(m.name);
    return QStringLiteral("System default mic");
}

// Unlike microphones, cameras have no "system default" entry, so the fallback is the first one
// listed. Example: with cameras A and B and a chosen id that matches neither, the label is A; the
// bare word appears only when the list is empty.
QString NewRecordingCard::cameraMenuName(const RecorderStore& recorder) {
    if (const auto& id = recorder.options().cameraID)
        for (const auto& c : recorder.cameras())
            if (c.id == *id) return QString::fromStdString(c.name);
    if (!recorder.cameras().empty()) return QString::fromStdString(recorder.cameras().front().name);
    return QStringLiteral("Camera");
}

// Widgets come first, then the connections, then the first rebuildDisplays() and sync(), because
// those two touch the widgets made here. Without a scheduler the polling runs on
// Scheduler::system().
NewRecordingCard::NewRecordingCard(RecorderStore& recorder, SoundServerProbe* sound, Scheduler* scheduler,
                                   QWidget* parent)
    : QWidget(parent), recorder_(recorder), sound_(sound), scheduler_(scheduler ? *scheduler : Scheduler::system()) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new VCard(QStringLiteral("New recording"), std::nullopt, 12);
    followTheme(card_, [this] { card_->setBand(Theme::shared().accentSoft()); });
    outer->addWidget(card_);
    // The controls' callbacks capture this pointer and not the card. They change no widget
    // themselves; that is left to sync(), which runs when the store signals the change.
    RecorderStore* r = &recorder_;

    banner_ = new FailureBanner;
    banner_->setDismiss([r] {
        // Only a failure still showing is dismissed; a take started meanwhile stays.
        r->dismissFailure();
    });
    card_->addWidget(banner_);

    // Stays empty until rebuildDisplays() fills it at the end of the constructor.
    displayRows_ = section(card_, QStringLiteral("Display"));

    QVBoxLayout* soundRows = section(card_, QStringLiteral("Sound & camera"));
    // Each toggle row gets a function that reads the option and one that flips it. The flip
    // negates the value the store has at the moment of the click, not one remembered from when the
    // row was built.
    mic_ = new ToggleRow(
        QStringLiteral("Microphone"), {QStringLiteral("mic.fill"), QStringLiteral("mic.slash")},
        [r] { return r->options().mic; }, [r] { r->setMic(!r->options().mic); });
    micMenu_ = new DeviceMenu(QStringLiteral("mic"), QStringLiteral("Microphone"));
    micMenu_->setToolTip(QStringLiteral(
        "Your voice is saved on its own track, so you can balance it against system audio in the editor"));
    micMenu_->setOnPick([r](const std::optional<std::string>& id) { r->setMicID(id); });
    systemAudio_ = new ToggleRow(
        QStringLiteral("System audio"), QStringLiteral("speaker.wave.2"), [r] { return r->options().systemAudio; },
        [r] { r->setSystemAudio(!r->options().systemAudio); });
    camera_ = new ToggleRow(
        QStringLiteral("Camera"), {QStringLiteral("video.fill"), QStringLiteral("video.slash")},
        [r] { return r->options().camera; }, [r] { r->setCamera(!r->options().camera); });
    preview_ = new ToggleRow(
        QStringLiteral("Preview bubble"), QStringLiteral("person.crop.circle"),
        [r] { return r->options().cameraPreview; }, [r] { r->setCameraPreview(!r->options().cameraPreview); });
    cameraMenu_ = new DeviceMenu(QStringLiteral("web.camera"), QStringLiteral("Camera"));
    cameraMenu_->setOnPick([r](const std::optional<std::string>& id) { r->setCameraID(id); });
    // This order is the order on screen. The two menus and the preview row stay in the layout for
    // good, and sync() shows or hides them in place.
    for (QWidget* w : std::initializer_list<QWidget*>{mic_, micMenu_, systemAudio_, camera_, preview_, cameraMenu_})
        soundRows->addWidget(w);

    auto* fpsRow = new QHBoxLayout;
    fpsRow->addWidget(fieldLabel(QStringLiteral("Frame rate")));
    fpsRow->addStretch(1);
    fps_ =
        new VSegmented({{30, QStringLiteral("30 fps")}, {60, QStringLiteral("60 fps")}}, recorder_.options().fps, 30);
    fps_->setAccessibleName(QStringLiteral("Frame rate"));
    // The variant carries the frame rate itself, 30 or 60, not the position of the segment.
    fps_->setOnSelect([r](const QVariant& v) { r->setFps(v.toInt()); });
    fpsRow->addWidget(fps_);
    card_->contentLayout()->addLayout(fpsRow);

    countdown_ = new ToggleRow(
        QStringLiteral("3-second countdown"), QStringLiteral("timer"), [r] { return r->options().countdown; },
        [r] { r->setCountdown(!r->options().countdown); });
    card_->addWidget(countdown_);

    card_->contentLayout()->addSpacing(4);
    // One button serves both directions: toggle() leaves it to the store whether to start or stop,
    // and sync() changes the title and symbol to match the phase.
    start_ = new VBtn({.title = QStringLiteral("Start recording"),
                       .systemImage = QStringLiteral("record.circle"),
                       .kbd = QStringLiteral("Ctrl+Shift+R"),
                       .variant = VButtonVariant::ink,
                       .size = VButtonSize::lg,
                       .fullWidth = true},
                      [r] { r->toggle(); });
    card_->addWidget(start_);
    // This button can only start a take, so sync() disables it whenever the phase is not at rest.
    test_ = new VBtn({.title = QStringLiteral("Test 15 seconds"),
                      .systemImage = QStringLiteral("checkmark.circle"),
                      .variant = VButtonVariant::white,
                      .size = VButtonSize::sm,
                      .fullWidth = true,
                      .help = QStringLiteral("A short practice take that stops itself — check your face, mic and "
                                             "system audio in the editor")},
                     [r] { r->start(true); });
    test_->setAccessibleName(QStringLiteral("Test 15 seconds"));
    card_->addWidget(test_);
    // The warnings have a container of their own so that the group can be hidden as one. It starts
    // without hints; sync() adds them as they are needed.
    warnings_ = new QWidget;
    auto* warningRows = new QVBoxLayout(warnings_);
    warningRows->setContentsMargins(0, 0, 0, 0);
    warningRows->setSpacing(6);
    card_->addWidget(warnings_);
    card_->addWidget(new VHint(QStringLiteral("Vantrel steps aside while you record — stop from the floating bar, the "
                                              "tray icon, or Ctrl+Alt+S. Ctrl+Alt+P pauses, Ctrl+Alt+Z marks a zoom."),
                               10.5));

    // Must be connected before sync() is connected to the same signal. Qt calls direct slots in
    // the order they were connected, so the new display rows exist by the time sync() marks the
    // chosen one; the other way round it would mark rows about to be replaced.
    connect(&recorder_, &RecorderStore::devicesChanged, this, &NewRecordingCard::rebuildDisplays);
    // One slot can serve all these signals because sync() rereads everything and does not need to
    // know what changed.
    for (auto signal : {&RecorderStore::phaseChanged, &RecorderStore::devicesChanged, &RecorderStore::optionsChanged,
                        &RecorderStore::warningChanged})
        connect(&recorder_, signal, this, &NewRecordingCard::sync);
    if (sound_)
        connect(sound_, &SoundServerProbe::resultChanged, this, [this] {
            // A server that answers again brings its microphones back: they
            // are listed anew, as the rows turn back on.
            const bool missing = sound_->unreachable();
            // Only the step from missing to answering lists the microphones anew. Example: if
            // missing is true, true, then false, refreshMics() runs once, on the third answer, and
            // not again while the server keeps answering.
            if (soundServerMissing_ && !missing) recorder_.refreshMics();
            soundServerMissing_ = missing;
            sync();
        });
    // Signals tell only of later changes, so the state the store already has is drawn here.
    rebuildDisplays();
    sync();
}

// Asks at once, then again at each interval, so the rows need not wait for the first interval to
// pass. The handle doubles as the sign that polling runs: a second show event without a hide in
// between starts no second task.
void NewRecordingCard::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (sound_ && !soundPoll_) {
        sound_->check();
        soundPoll_ = scheduler_.every(soundPollInterval, [this] { sound_->check(); });
    }
}

void NewRecordingCard::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Letting go of the handle ends the polling and lets the next showEvent() start it again.
    soundPoll_.reset();
}

// Makes all rows anew instead of matching old ones to new displays. Pointers taken from
// displayOptions() must therefore not be kept across a device change.
void NewRecordingCard::rebuildDisplays() {
    for (DisplayOption* d : displays_) {
        displayRows_->removeWidget(d);
        // The old row lives on until control is back in the event loop. Taking it out of the
        // layout does not hide it, so without this it could still show among the new rows.
        d->hide();
        d->deleteLater();  // it may be the one being clicked
    }
    displays_.clear();
    RecorderStore* r = &recorder_;
    for (const DisplayInfo& display : recorder_.displays()) {
        // The index is copied because the callback runs long after this loop, when the store's
        // list may have been replaced.
        const int index = display.index;
        auto* option = new DisplayOption(display, recorder_.options().displayIndex == index,
                                         [r, index] { r->setDisplayIndex(index); });
        displayRows_->addWidget(option);
        displays_.push_back(option);
    }
}

// Brings every control in line with the store and the probe. It calls none of the store's setters
// itself and can be run as often as needed, whatever has changed.
void NewRecordingCard::sync() {
    const auto& phase = recorder_.phase();
    const auto& o = recorder_.options();

    banner_->setVisible(phase.is(Kind::failed));
    // The failure is read only in the failed phase. In other phases the hidden banner just keeps
    // its last text.
    if (phase.is(Kind::failed)) {
        banner_->setText(failureText(phase.failure));
        banner_->setShowSettings(failureOffersSettings(phase.failure));
    }

    // Matches by the display's own index, not by its place in the list; if no row has the chosen
    // index, none is marked.
    for (DisplayOption* d : displays_) d->setOn(d->display().index == o.displayIndex);

    // Without a sound server a take records the picture alone, whatever these rows are set to.
    const bool noServer = sound_ && sound_->unreachable();
    // The probe's result is dereferenced only when unreachable() is true, so that answer must
    // imply that a result exists. Otherwise the note is empty and the row counts as available.
    for (ToggleRow* row : {mic_, systemAudio_})
        row->setUnavailable(noServer ? QString::fromLatin1(noSoundServerNote) : QString(),
                            QStringLiteral("No sound server is running (%1): a take records the picture without "
                                           "sound until PulseAudio or PipeWire runs again.")
                                .arg(noServer ? sound_->result()->error : QString()));
    for (ToggleRow* row : {mic_, systemAudio_, camera_, preview_, countdown_}) row->sync();

    // The first item has no id; picking it hands an empty choice to setMicID(), which stands for
    // the system default.
    std::vector<DeviceMenu::Item> mics{{std::nullopt, QStringLiteral("System default")}};
    for (const auto& m : recorder_.mics()) mics.push_back({m.id, QString::fromStdString(m.name)});
    micMenu_->setItems(std::move(mics));
    micMenu_->setCurrentName(micMenuName(recorder_));
    micMenu_->setVisible(o.mic && !recorder_.mics().empty());

    // The camera row keeps its value while no camera is attached, but cannot be switched.
    camera_->setEnabled(!recorder_.cameras().empty());
    preview_->setVisible(o.camera);
    std::vector<DeviceMenu::Item> cameras;
    for (const auto& c : recorder_.cameras()) cameras.push_back({c.id, QString::fromStdString(c.name)});
    cameraMenu_->setItems(std::move(cameras));
    cameraMenu_->setCurrentName(cameraMenuName(recorder_));
    // One camera leaves nothing to choose, so the menu needs at least two. The microphone menu
    // appears with a single device, because the system default is a second choice there.
    cameraMenu_->setVisible(o.camera && recorder_.cameras().size() >= 2);

    fps_->setSelection(o.fps);

    const bool atRest = ready(phase);
    // Starts from the button's present options so that its shortcut label, variant and size
    // survive; only the title and symbol are replaced.
    VBtn::Options s = start_->options();
    s.title = atRest ? QStringLiteral("Start recording") : QStringLiteral("Stop recording");
    s.systemImage = atRest ? QStringLiteral("record.circle") : QStringLiteral("stop.fill");
    start_->setOptions(s);
    start_->setAccessibleName(*s.title);
    test_->setEnabled(atRest);

    // Each warning on its own, so that the hot key's note never hides the
    // sound's (or the other way round); the advice to start a sound server
    // stays only until one answers.
    const bool serverAnswers = sound_ && sound_->result() && sound_->result()->reached;
    const auto& warnings = recorder_.warnings();
    // Hints are added but not deleted, so the list grows to the largest number of warnings seen.
    // Example: after three warnings, a single one leaves three hints: the first shows it, the
    // other two are emptied and hidden, and warningsShown_ is 1.
    while (warningHints_.size() < warnings.size()) {
        auto* hint = new VHint({}, 11);
        warnings_->layout()->addWidget(hint);
        warningHints_.push_back(hint);
    }
    for (size_t i = 0; i < warningHints_.size(); ++i) {
        const bool shown = i < warnings.size();
        // The full text also serves when there is no probe or it has not answered yet, since only
        // a server known to answer makes the advice needless.
        warningHints_[i]->setText(shown ? QString::fromStdString(serverAnswers ? warnings[i].text : warnings[i].full())
                                        : QString());
        warningHints_[i]->setVisible(shown);
    }
    warningsShown_ = warnings.size();
    warnings_->setVisible(!warnings.empty());
}

// Copies just the front part in use. sync() adds missing hints before it sets warningsShown_,
// which keeps the end of this range inside the list.
std::vector<VHint*> NewRecordingCard::warningHints() const {
    return {warningHints_.begin(), warningHints_.begin() + ptrdiff_t(warningsShown_)};
}

}  // namespace vantrel
