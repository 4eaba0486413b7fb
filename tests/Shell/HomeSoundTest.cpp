// What the home window tells about sound and failed takes: the sound rows
// when no sound server answers, the notes the capture program's warnings
// become, the sentences its error lines become (the raw line going to the
// log), and a failure raised while the left column is scrolled away from it.
#include "ShellTestSupport.h"

#include "App/HomeWindowController.h"
#include "Home/FailureBanner.h"
#include "Platform/Base/DiagnosticLog.h"
#include "Home/HomeView.h"
#include "Home/NewRecordingCard.h"
#include "Home/SoundServerProbe.h"
#include "Home/ToggleRow.h"
#include "Design/KeyCap.h"
#include "Design/VBtn.h"
#include "Recorder/CaptureMessages.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace vantrel;
using namespace vantrel::test;
using Kind = RecorderStore::Phase::Kind;

namespace {

// Sends this process's sound server connections to a socket where nothing listens.
void withoutSoundServer() { ::setenv("PULSE_SERVER", "unix:/nonexistent/vantrel-no-sound-server", 1); }

// Gives the text a screen reader would read as the widget's description, or an empty string when
// the widget has no accessible interface. An empty result therefore doesn't by itself prove that
// an interface was there.
QString description(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Description) : QString();
}

// The log lines written while it lives.
struct LogCapture {
    QStringList lines;
    // The sink in force before this object, put back by the destructor. Captures must end in the
    // reverse order of their start, or a sink of an ended one would be put back.
    DiagnosticLog::Sink previous;
    LogCapture() {
        // The sink holds this object's address, so a capture must stay where it was built: a copy
        // would leave lines going to the first object, and its destructor would reset the sink too
        // early.
        previous = DiagnosticLog::setSink(
            [this](std::string_view line) { lines << QString::fromUtf8(line.data(), qsizetype(line.size())); });
    }
    ~LogCapture() { DiagnosticLog::setSink(previous); }
};

// Runs one take whose capture program follows `script` until it fails.
void failingTake(const std::string& script) {
    RecorderStore& r = *world().recorder;
    // Clears a failure left from an earlier take; otherwise the wait below could be met by that
    // old phase before this take has failed.
    r.dismissFailure();
    // With no countdown the take goes ahead without the test having to advance the clock.
    r.setCountdown(false);
    world().fake->script(script);
    r.start(false);
    // ASSERT_TRUE leaves only this helper when the wait runs out. The calling test goes on, so its
    // own checks of the banner then fail as well.
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(Kind::failed); }));
}

}  // namespace

TEST(HomeSound, WithoutASoundServerTheSoundRowsSaySoAndComeBackWithIt) {
    // Set before the window is shown, so that the probe's first question already goes to the dead
    // socket.
    withoutSoundServer();
    RecorderStore& r = *world().recorder;
    // Both sounds are switched on because a row that is off reads "Off" whatever the server does.
    r.setMic(true);
    r.setSystemAudio(true);
    HomeWindowController& home = HomeWindowController::shared();
    home.show();
    NewRecordingCard* card = home.newRecordingCard();
    // The probe answers asynchronously. Until one question has completed, unreachable() would tell
    // nothing about this server.
    ASSERT_TRUE(pumpUntil([&] { return SoundServerProbe::shared().completed() > 0; }));
    ASSERT_TRUE(SoundServerProbe::shared().unreachable());
    for (ToggleRow* row : {card->micToggle(), card->systemAudioToggle()}) {
        SCOPED_TRACE(row->accessibleName().toStdString());
        EXPECT_EQ(row->trailingText(), "No sound server");
        EXPECT_TRUE(row->isOn());  // the choice stays as the user left it
        EXPECT_TRUE(description(row).startsWith("No sound server is running")) << description(row).toStdString();
    }
    savePicture(home.window(), "home-no-sound-server");

    // Turned off, a row says so; the server does not matter to it.
    card->systemAudioToggle()->click();
    EXPECT_EQ(card->systemAudioToggle()->trailingText(), "Off");
    // Switched on again, since the last loop expects "On" from both rows.
    card->systemAudioToggle()->click();

    // The card asks again while shown: a server that answers again brings "On" back.
    ::unsetenv("PULSE_SERVER");
    // The count is taken before the clock moves, so the wait below is met only by a question that
    // completes later. If 1 was completed here, the wait needs 2; the earlier answer, given for
    // the dead socket, can't satisfy it.
    const int asked = SoundServerProbe::shared().completed();
    // The card's polling runs on the test's clock, so one interval passes here without real
    // waiting.
    world().clock.advance(NewRecordingCard::soundPollInterval);
    ASSERT_TRUE(pumpUntil([&] { return SoundServerProbe::shared().completed() > asked; }));
    for (ToggleRow* row : {card->micToggle(), card->systemAudioToggle()}) {
        EXPECT_EQ(row->trailingText(), "On");
        EXPECT_EQ(description(row), "");
    }
}

TEST(HomeSound, TheCaptureProgramsSoundWarningsBecomeNotesInLinuxWords) {
    struct Case {
        std::string line;
        // True when the voice was recorded to a file of its own. The same "recording without
        // sound" line then loses its "so this take has no sound" ending, as the two Timeout cases
        // with equal lines show.
        bool voiceApart;
        std::string note;
    };
    const Case cases[] = {
        {"microphone not granted yet — recording without voice (system audio still captured). Grant Microphone "
         "to your terminal to include your voice next time.",
         false,
         "The microphone couldn't be opened, so this take has system audio but not your voice. Check the input "
         "device in your sound settings."},
        {"no sound server answered (Connection refused) — recording without the microphone and system audio", false,
         "No sound server answered (Connection refused), so this take was recorded without the microphone and "
         "system audio. Start your sound server (PulseAudio or PipeWire), then record again."},
        {"system audio unavailable (Timeout) — recording the microphone only", false,
         "System audio couldn't be recorded (Timeout), so this take has your voice only."},
        {"system audio unavailable (Timeout) — recording without sound", false,
         "System audio couldn't be recorded (Timeout), so this take has no sound. Check your sound settings."},
        // The voice went to its own file beside the movie: the take is not silent.
        {"system audio unavailable (Timeout) — recording without sound", true,
         "System audio couldn't be recorded (Timeout)."},
        {"microphone unavailable (No such entity) — recording without sound", false,
         "The microphone couldn't be opened (No such entity), so this take has no sound. Check your sound "
         "settings."},
        {"microphone and system audio unavailable (No such entity) — recording without sound", false,
         "Neither the microphone nor system audio could be recorded (No such entity), so this take has no sound. "
         "Check your sound settings."},
        // Other warnings stay the capture program's own, naming the application.
        {"input: the X server has no XInput2 — recording without clicks, keys and scrolls", false,
         "The X server has no XInput2: recording without clicks, keys and scrolls."},
        {"input: another program holds the hot key Ctrl+Alt+Z — it still steers the take, but that program gets it "
         "too",
         false,
         "Another program holds the hot key Ctrl+Alt+Z: it still steers the take, but that program gets it too."},
        {"ask your terminal, then your terminal", false, "ask Vantrel, then Vantrel"},
    };
    for (const Case& c : cases) {
        // full() is the note together with its advice, such as the closing "Start your sound
        // server" sentence, so the table compares everything the card would show.
        const std::string note = CaptureMessages::note(c.line, c.voiceApart).full();
        EXPECT_EQ(note, c.note) << c.line;
        EXPECT_EQ(note.find("rant"), std::string::npos) << note;  // neither "Grant" nor "granted"
    }

    // Through a take: the note shows while recording and stays on the card after the take.
    RecorderStore& r = *world().recorder;
    NewRecordingCard card(r);
    card.show();
    r.setCountdown(false);
    // The warning line stands ahead of the ordinary take's script, so the store has it by the time
    // the recording phase is reached.
    world().fake->script(
        "out {\"t\":\"warn\",\"msg\":\"no sound server answered (Connection refused) — recording without the "
        "microphone and system audio\"}\n" +
        takeScript("3.0"));
    r.start(false);
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(Kind::recording); }));
    // The script above repeats the line of cases[1], so that entry must keep its place in the
    // table or this expectation compares the wrong note.
    const QString note = QString::fromStdString(cases[1].note);
    // An assertion rather than an expectation, because the next line reads element 0.
    ASSERT_EQ(card.warningHints().size(), 1u);
    EXPECT_EQ(card.warningHints()[0]->text(), note);
    r.toggle();
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(Kind::idle); }));
    ASSERT_EQ(card.warningHints().size(), 1u);
    EXPECT_EQ(card.warningHints()[0]->text(), note);
}

TEST(HomeSound, TheCaptureProgramsErrorLinesAreShownAsSentencesAndLoggedAsTheyCame) {
    const std::string full = "The disk is full, so the recording stopped. Free some space, then record again.";
    struct Case {
        std::string line;
        std::string sentence;
    };
    const Case cases[] = {
        {"recording: No space left on device", full},
        {"addRecordingOutput: Disk quota exceeded", full},
        {"recording: File too large", "The recording grew larger than this disk lets one file be, so it stopped."},
        {"addRecordingOutput: Read-only file system",
         "The recordings folder can't be written to (its disk is read-only), so the recording stopped."},
        {"recording: Input/output error", "Writing the recording failed (Input/output error), so it stopped."},
        {"addRecordingOutput: Invalid argument", "The movie file couldn't be created: Invalid argument."},
        {"startCapture: the X server has no MIT-SHM",
         "The screen capture couldn't start: the X server has no MIT-SHM."},
        {"startCapture: ", "The screen capture couldn't start."},
        {"finalize timed out",
         "The capture program took too long to finish the movie, so Vantrel stopped waiting for it."},
        {"no displays / screen recording permission",
         "Vantrel found no display to record. Check that the X display is running, then record again."},
        {"join: Invalid data found; the movie before the first pause could not be restored",
         "The paused parts couldn't be joined (Invalid data found), and the part before the first pause couldn't "
         "be put back. The later parts stay in the recording's folder."},
        {"recorder exited with code 9", "The capture program stopped unexpectedly (exit status 9)."},
        {"something new", "The capture program failed: something new."},
    };
    // The part before the colon names the step that failed, and the rest may select a sentence of
    // its own. "recording: No space left on device" and "addRecordingOutput: Disk quota exceeded"
    // both give the full-disk sentence, while "recording: Input/output error" keeps its reason in
    // brackets. An empty reason, as in "startCapture: ", leaves no dangling colon.
    for (const Case& c : cases) EXPECT_EQ(CaptureMessages::sentence(c.line), c.sentence) << c.line;

    // On the card: the sentence on the banner, the raw line in the log.
    NewRecordingCard card(*world().recorder);
    card.show();
    // Starts before the take so that the failure's log line is caught, and ends before the card
    // does.
    LogCapture log;
    // The program reports its error and then exits with status 1. The banner must show the
    // reported error, not the sentence for an unexpected exit status.
    failingTake("out {\"t\":\"error\",\"msg\":\"recording: No space left on device\"}\nexit 1\n");
    EXPECT_EQ(card.banner()->text().toStdString(), full);
    // contains() on a string list matches a whole entry, so the raw message must follow the prefix
    // unchanged with nothing after it.
    EXPECT_TRUE(log.lines.contains("vantrel-recorder failed: recording: No space left on device"))
        << log.lines.join('\n').toStdString();
}

TEST(HomeSound, AFailureRaisedWhileTheColumnIsScrolledComesIntoView) {
    HomeWindowController& home = HomeWindowController::shared();
    home.window()->resize(900, 520);  // shorter than the column: it scrolls
    home.show();
    // Lets the layout take the new size, as the scroll bar's range is read below.
    settle(0.2);
    QScrollArea* area = nullptr;
    // Climbs from the column through its parents until one is a scroll area. A scroll area's
    // content sits inside its viewport, so the area is never the direct parent. Running out of
    // parents leaves area null, which the assertion catches.
    for (QWidget* w = home.view()->leftColumn(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea*>(w);
    ASSERT_TRUE(area);
    QScrollBar* bar = area->verticalScrollBar();
    // With a range of 0 everything would already be in view, and the test would pass without any
    // scrolling by the window.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    FailureBanner* banner = home.newRecordingCard()->banner();

    failingTake("out {\"t\":\"error\",\"msg\":\"recording: No space left on device\"}\nexit 1\n");
    settle(0.2);
    // isHidden() tells only whether the banner was hidden explicitly, not whether it is scrolled
    // out of sight; the geometry below settles that.
    ASSERT_FALSE(banner->isHidden());
    // Mapped to the viewport, the position includes the scroll offset. A banner 60 high whose top
    // lies 40 above the visible edge gets y = -40, so contains() fails although its lower part
    // shows: the whole banner must be in view.
    const QRect shown(banner->mapTo(area->viewport(), QPoint(0, 0)), banner->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown))
        << "banner at " << shown.y() << ".." << shown.bottom() << ", view 0.." << area->viewport()->height();
    savePicture(home.window(), "home-failure-scrolled");
}
