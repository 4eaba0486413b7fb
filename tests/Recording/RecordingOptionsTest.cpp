// The nine recording options in the settings store, the device lists and the
// repair of choices that vanished, and the elapsed-time text.
#include "StoreFixture.h"

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Every key a store writes or leaves out. The first-launch test walks this list, so an option
// added to the store needs its key here to be checked.
const char* const kKeys[] = {"fps",      "mic",   "systemAudio",   "camera",      "countdown",
                             "cameraID", "micID", "cameraPreview", "displayIndex"};

TEST_F(StoreTest, FirstLaunchStoresEveryDefaultAndUnsetIdsAreAbsent) {
    make();
    EXPECT_EQ(store->options(), RecordingOptions{});
    for (const char* key : kKeys) {
        SCOPED_TRACE(key);
        // The two ids are optional, and a missing key is how "no choice" is stored. Comparing with
        // !isId checks both directions: an id must be absent and every other key present.
        const bool isId = std::string(key) == "cameraID" || std::string(key) == "micID";
        EXPECT_EQ(settings->contains(key), !isId);
    }
    EXPECT_EQ(settings->number("fps"), 60);
    EXPECT_EQ(settings->boolean("cameraPreview"), true);
}

TEST_F(StoreTest, OptionsSurviveARelaunchAndEveryAssignmentWritesAllNineKeys) {
    // Both devices and the second screen chosen below are listed before the store is made, so the
    // repair of vanished choices has no reason to drop them.
    devices->cameraList = {{"/dev/video2", "Desk camera"}};
    devices->micList = {{"usb-mic", "USB microphone"}};
    displays = {testDisplay(0), testDisplay(1)};
    make();
    // Filled in by hand beside the setter calls and compared as a whole, so a setter that writes
    // the wrong field is noticed too.
    RecordingOptions wanted;
    wanted.displayIndex = 1;
    wanted.fps = 30;
    wanted.mic = false;
    wanted.systemAudio = false;
    wanted.camera = true;
    wanted.cameraID = "/dev/video2";
    wanted.cameraPreview = false;
    wanted.micID = "usb-mic";
    wanted.countdown = false;
    store->setDisplayIndex(1);
    store->setFps(30);
    store->setMic(false);
    store->setSystemAudio(false);
    store->setCamera(true);
    store->setCameraID("/dev/video2");
    store->setCameraPreview(false);
    store->setMicID("usb-mic");
    store->setCountdown(false);
    EXPECT_EQ(store->options(), wanted);

    // Keys lost behind the store's back come back with the next assignment.
    settings->remove("fps");
    settings->remove("micID");
    // Countdown is already false here, so even an assignment that changes nothing must write the
    // other keys back.
    store->setCountdown(false);
    EXPECT_EQ(settings->number("fps"), 30);
    EXPECT_EQ(settings->string("micID"), QString("usb-mic"));

    // The store goes before the settings object it works on is replaced. The new SettingsStore
    // reads s.ini again, so the values compared come from disk and not from memory.
    store.reset();
    settings = std::make_unique<SettingsStore>(QString::fromStdString(dir.file("s.ini")));
    make();
    EXPECT_EQ(store->options(), wanted);

    // Clearing an id removes its key instead of storing an empty value; displayIndex stays,
    // because it always has a value.
    store->setCameraID(std::nullopt);
    store->setMicID(std::nullopt);
    EXPECT_FALSE(settings->contains("cameraID"));
    EXPECT_FALSE(settings->contains("micID"));
    EXPECT_TRUE(settings->contains("displayIndex"));
}

TEST_F(StoreTest, RefreshForgetsChoicesThatVanished) {
    displays = {testDisplay(0), testDisplay(1)};
    devices->cameraList = {{"/dev/video0", "Camera"}};
    devices->micList = {{"mic", "Microphone"}};
    make();
    store->setDisplayIndex(1);
    store->setCameraID("/dev/video0");
    store->setMicID("mic");
    int cameraCalls = 0;
    // Set after the choices are made, so the single call counted below comes from refresh()
    // dropping the camera.
    store->onCameraOptionsChange = [&] { ++cameraCalls; };
    EXPECT_EQ(store->currentDisplay(), testDisplay(1));

    // With one screen left, index 1 points past the end of the list; the repair sets it to 0 and
    // saves that, so a relaunch does not bring the old index back.
    displays = {testDisplay(0)};
    devices->cameraList.clear();
    devices->micList.clear();
    store->refresh();
    EXPECT_EQ(store->options().displayIndex, 0);
    EXPECT_EQ(settings->number("displayIndex"), 0);
    EXPECT_EQ(store->options().cameraID, std::nullopt);
    EXPECT_EQ(store->options().micID, std::nullopt);
    EXPECT_EQ(cameraCalls, 1);

    // A negative index is kept; the first display stands in for it.
    store->setDisplayIndex(-1);
    store->refresh();
    EXPECT_EQ(store->options().displayIndex, -1);
    EXPECT_EQ(store->currentDisplay(), testDisplay(0));

    displays.clear();
    store->refresh();
    EXPECT_TRUE(store->displays().empty());
    EXPECT_EQ(store->currentDisplay(), std::nullopt);
}

TEST_F(StoreTest, AMicrophoneListingThatFailsKeepsTheListAndTheChoice) {
    devices->micList = {{"usb", "USB microphone"}, {"mic", "Built-in"}};
    make();
    store->setMicID("usb");
    int changes = 0;
    QObject::connect(store.get(), &RecorderStore::devicesChanged, [&] { ++changes; });

    // No sound server answers: what was listed and chosen stays, saved as it was.
    devices->micListingFails = true;
    // FakeDevices answers the listing with nullopt while it fails, but mics() would still return
    // this list. Emptying it exposes a refresh that takes a failed answer for an empty one.
    devices->micList.clear();
    store->refreshMics();
    // The full refresh must survive the failed listing just as refreshMics() does, without a
    // devicesChanged signal from either.
    store->refresh();
    EXPECT_EQ(store->mics().size(), 2u);
    EXPECT_EQ(store->options().micID, "usb");
    EXPECT_EQ(settings->string("micID"), QString("usb"));
    EXPECT_EQ(changes, 0);

    // A listing the server answered without it is what forgets it.
    devices->micListingFails = false;
    devices->micList = {{"mic", "Built-in"}};
    store->refreshMics();
    EXPECT_EQ(store->mics(), devices->micList);
    EXPECT_EQ(store->options().micID, std::nullopt);
    EXPECT_FALSE(settings->contains("micID"));
}

TEST_F(StoreTest, AnEqualAssignmentSavesAndCallsTheCameraHookButNotifiesNobody) {
    make();
    int cameraCalls = 0, notifications = 0;
    store->onCameraOptionsChange = [&] { ++cameraCalls; };
    QObject::connect(store.get(), &RecorderStore::optionsChanged, [&] { ++notifications; });
    // This call changes the value: one hook call and one notification. The equal one below adds a
    // second hook call and writes the removed key back, but sends no signal.
    store->setCamera(true);
    settings->remove("camera");
    store->setCamera(true);
    EXPECT_EQ(cameraCalls, 2);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(settings->boolean("camera"), true);
    // The frame rate is no camera option, so the hook count stays at 2.
    store->setFps(60);
    EXPECT_EQ(cameraCalls, 2);
}

TEST(FormatElapsed, MinutesKeepCountingAndNegativesAreZero) {
    // Fractions are cut off, not rounded, and minutes never turn into hours: 3725 is 62 * 60 + 5.
    // Values that are not finite and negative give zero, and huge ones stop at 1000000000 seconds,
    // which is 16666666 * 60 + 40.
    const std::pair<double, const char*> cases[] = {
        {0, "00:00"},     {59.99, "00:59"},        {60, "01:00"},        {3725, "62:05"},        {-3, "00:00"},
        {6000, "100:00"}, {std::nan(""), "00:00"}, {-INFINITY, "00:00"}, {1e300, "16666666:40"},
    };
    for (auto [seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(formatElapsed(seconds), text);
    }
}

}  // namespace
