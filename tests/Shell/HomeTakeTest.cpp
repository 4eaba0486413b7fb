// The home window over takes on a private X server and sound server: every
// warning of a take of the real capture program reaches it, the advice to
// start a sound server goes once one answers, a take without a sound server
// says so once while the window follows the server's return, and a sound
// server that answers late or never holds up neither its showing nor the
// start of a take, nor costs the user their chosen microphone.
#include "ShellTestSupport.h"

#include "App/HomeWindowController.h"
#include "App/ShellServices.h"
#include "CaptureEnvironment.h"
#include "Design/KeyCap.h"
#include "Home/NewRecordingCard.h"
#include "Home/SoundServerProbe.h"
#include "Home/ToggleRow.h"
#include "Home/DeviceMenu.h"
#include "Platform/Base/DiagnosticLog.h"
#include "Recording/CameraRecorder.h"
#include "Recording/MicRecorder.h"
#include "Recording/SystemCaptureDevices.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QMainWindow>

#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;
using Kind = RecorderStore::Phase::Kind;

namespace {

QString accessibleName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// A sound server that takes every connection and never says a word.
class SilentSoundServer {
public:
    explicit SilentSoundServer(std::string path) : path_(std::move(path)) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path_.c_str());
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd_, 16) == 0;
        if (ok_)
            accepting_ = std::thread([this] {
                for (int c; (c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                    std::lock_guard lock(mutex_);
                    clients_.push_back(c);
                }
            });
    }
    ~SilentSoundServer() {
        ::shutdown(fd_, SHUT_RDWR);  // ends the accept
        if (accepting_.joinable()) accepting_.join();
        ::close(fd_);
        for (int c : clients_) ::close(c);
        ::unlink(path_.c_str());
    }
    bool ok() const { return ok_; }
    std::string address() const { return "unix:" + path_; }
    size_t connections() {
        std::lock_guard lock(mutex_);
        return clients_.size();
    }

private:
    std::string path_;
    int fd_ = -1;
    bool ok_ = false;
    std::thread accepting_;
    std::mutex mutex_;
    std::vector<int> clients_;
};

// The private sound server, also reached over TCP on the loopback address
// while it lives (a byte-for-byte relay cannot pass on the file descriptors a
// local connection shares).
class SoundServerPort {
public:
    SoundServerPort() {
        // A port nobody uses: the system picks it, and it is freed at once for the server.
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        if (::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
            port_ = ntohs(addr.sin_port);
        ::close(probe);
        const CommandResult loaded =
            runCommand("pactl load-module module-native-protocol-tcp listen=127.0.0.1 port=" + std::to_string(port_) +
                       " auth-anonymous=1");
        if (loaded.status == 0) module_ = loaded.out.substr(0, loaded.out.find('\n'));
    }
    ~SoundServerPort() {
        if (!module_.empty()) runCommand("pactl unload-module " + module_);
    }
    bool ok() const { return !module_.empty(); }
    int port() const { return port_; }

private:
    int port_ = 0;
    std::string module_;
};

// A sound server that answers late: each connection is held, silent, for
// `delay` seconds, then relayed to the private server's TCP port.
class LateSoundServer {
public:
    LateSoundServer(int upstreamPort, double delay) : upstream_(upstreamPort), delay_(delay) {
        ok_ = ::pipe2(stop_, O_CLOEXEC) == 0;
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        ok_ = ok_ && fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              ::listen(fd_, 16) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size) == 0;
        port_ = ntohs(addr.sin_port);
        if (ok_)
            accepting_ = std::thread([this] {
                for (int c; (c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                    std::lock_guard lock(mutex_);
                    ++connections_;
                    relays_.emplace_back([this, c] { relay(c); });
                }
            });
    }
    ~LateSoundServer() {
        ::close(stop_[1]);           // ends every wait and relay
        ::shutdown(fd_, SHUT_RDWR);  // ends the accept
        if (accepting_.joinable()) accepting_.join();
        for (std::thread& t : relays_) t.join();
        ::close(fd_);
        ::close(stop_[0]);
    }
    bool ok() const { return ok_; }
    std::string address() const { return "tcp:127.0.0.1:" + std::to_string(port_); }
    size_t connections() {
        std::lock_guard lock(mutex_);
        return connections_;
    }

private:
    // Silent for the delay, then both ways until either side or the test ends.
    void relay(int client) {
        pollfd wait{stop_[0], POLLIN, 0};
        int server = -1;
        if (::poll(&wait, 1, int(delay_ * 1000)) == 0) {
            server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(uint16_t(upstream_));
            if (::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                for (;;) {
                    pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop_[0], POLLIN, 0}};
                    if (::poll(fds, 3, -1) < 0 || fds[2].revents) break;
                    const auto pass = [](int from, int to) {
                        char buffer[16384];
                        const ssize_t n = ::read(from, buffer, sizeof buffer);
                        for (ssize_t done = 0; n > 0 && done < n;) {
                            const ssize_t w = ::write(to, buffer + done, size_t(n - done));
                            if (w <= 0) return false;
                            done += w;
                        }
                        return n > 0;
                    };
                    if (fds[0].revents && !pass(client, server)) break;
                    if (fds[1].revents && !pass(server, client)) break;
                }
            }
        }
        if (server >= 0) ::close(server);
        ::close(client);
    }

    int upstream_;
    double delay_;
    int fd_ = -1;
    int port_ = 0;
    int stop_[2] = {-1, -1};
    bool ok_ = false;
    std::thread accepting_;
    std::mutex mutex_;
    std::vector<std::thread> relays_;
    size_t connections_ = 0;
};

// The diagnostic log's lines written while it lives.
struct LogLines {
    std::vector<std::string> lines;
    DiagnosticLog::Sink previous = DiagnosticLog::setSink([this](std::string_view line) { lines.emplace_back(line); });
    ~LogLines() { DiagnosticLog::setSink(previous); }
};

// The machine's devices with its real camera and microphone recorders, as
// the application has them.
std::shared_ptr<SystemCaptureDevices> machineDevices() {
    return std::make_shared<SystemCaptureDevices>([] { return std::make_shared<CameraRecorder>(); },
                                                  [] { return std::make_shared<MicRecorder>(); });
}

// Waits for a microphone listing of `devices` that begins after every one
// asked for so far, and so after the store had the answers it asked for.
std::optional<std::vector<CaptureDevice>> nextListing(SystemCaptureDevices& devices) {
    struct Answer {
        bool done = false;
        std::optional<std::vector<CaptureDevice>> mics;
    };
    auto answer = std::make_shared<Answer>();
    devices.listMics([answer](std::optional<std::vector<CaptureDevice>> mics) {
        answer->mics = std::move(mics);
        answer->done = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return answer->done; }, 60));
    return answer->mics;
}

// A recording store over the machine's own displays and devices, with
// private settings and takes in the test's folder. The home window works
// with it until the process ends, so it is never destroyed.
struct RealStore {
    fs::path dir = Session::root().parent_path() / "real-store";  // in the process's private home
    SettingsStore settings{QString::fromStdString((dir / "s.ini").string())};
    int folders = 0;
    std::unique_ptr<RecorderStore> store;

    explicit RealStore(std::shared_ptr<CaptureDevices> devices) {
        RecorderStore::Services s;
        s.settings = &settings;
        s.scheduler = &world().clock;
        s.devices = std::move(devices);
        s.session = [] { return world().session; };
        s.newDirectory = [this] {
            const fs::path folder = dir / ("take-" + std::to_string(++folders));
            fs::create_directories(folder);
            return folder;
        };
        store = std::make_unique<RecorderStore>(s);
        store->setCountdown(false);
        store->setCamera(false);
        // The home window is this store's.
        ShellServices::use({.recorder = store.get(), .scheduler = &world().clock});
    }
};

// The list and the chosen microphone "mic" are as they were: in the store,
// the saved settings and the home window's menu.
void expectMicKept(RealStore& real, const std::vector<CaptureDevice>& before) {
    RecorderStore& store = *real.store;
    EXPECT_EQ(store.mics(), before);
    EXPECT_EQ(store.options().micID, "mic");
    EXPECT_EQ(real.settings.string("micID"), QString("mic"));
    NewRecordingCard* card = HomeWindowController::shared().newRecordingCard();
    EXPECT_FALSE(card->micMenu()->isHidden());
    EXPECT_EQ(card->micMenu()->currentName(), NewRecordingCard::micMenuName(store));
    EXPECT_NE(card->micMenu()->currentName(), "System default mic");
}

// The sound server answers again, and the card's next look hears it.
void serverAnswersAgain() {
    SoundServerProbe& sound = SoundServerProbe::shared();
    ::unsetenv("PULSE_SERVER");
    const int asked = sound.completed();
    world().clock.advance(NewRecordingCard::soundPollInterval);
    ASSERT_TRUE(pumpUntil([&] { return sound.completed() > asked; }));
    ASSERT_FALSE(sound.unreachable());
}

}  // namespace

TEST(HomeTake, WithoutASoundServerAndWithAHeldHotKeyBothWarningsReachTheHomeWindow) {
    CaptureEnvironment& env = CaptureEnvironment::get();
    ::setenv("VANTREL_RECORDER", recorderPath().c_str(), 1);
    // Another program holds Ctrl+Alt+Z.
    ChildProcess holder({VANTREL_XTEST_HELPER, "grabkey", "z", "keys"});
    ASSERT_TRUE(pumpUntil([&] {
        const auto lines = holder.rawLines();
        return std::find(lines.begin(), lines.end(), "ready") != lines.end();
    })) << holder.errorText();

    // The capture program records the sound itself, and finds no server.
    RecorderStore& store = *(new RealStore(std::make_shared<SystemCaptureDevices>()))->store;
    store.setMic(false);
    store.setSystemAudio(true);
    ::setenv("PULSE_SERVER", ("unix:" + env.dir() + "/no-sound-server").c_str(), 1);
    HomeWindowController& home = HomeWindowController::shared();
    home.show();
    SoundServerProbe& sound = SoundServerProbe::shared();
    ASSERT_TRUE(pumpUntil([&] { return sound.completed() > 0; }));
    ASSERT_TRUE(sound.unreachable());

    store.start(false);
    ASSERT_TRUE(pumpUntil([&] { return !store.phase().is(Kind::waitingForStart); }, 60));
    ASSERT_EQ(store.phase(), RecorderStore::Phase::recording()) << store.phase().failure.message;
    ASSERT_TRUE(pumpUntil([&] { return store.warnings().size() >= 2; }));
    pumpFor(1.0);  // long enough a take to keep
    store.toggle();
    ASSERT_TRUE(pumpUntil([&] { return store.phase().is(Kind::idle) || store.phase().is(Kind::failed); }, 60));
    ASSERT_EQ(store.phase(), RecorderStore::Phase::idle()) << store.phase().failure.message;

    // Both, in the order they came: the sound before "ready", the hot key after it.
    const auto& warnings = store.warnings();
    ASSERT_EQ(warnings.size(), 2u) << store.warning().value_or("");
    EXPECT_TRUE(warnings[0].text.starts_with("No sound server answered (")) << warnings[0].text;
    EXPECT_TRUE(warnings[0].text.ends_with("), so this take was recorded without system audio.")) << warnings[0].text;
    EXPECT_EQ(warnings[0].soundServerAdvice, "Start your sound server (PulseAudio or PipeWire), then record again.");
    EXPECT_EQ(warnings[1].text,
              "Another program holds the hot key Ctrl+Alt+Z: it still steers the take, but that program gets it "
              "too.");

    // The home window shows each one, to the eye and to a screen reader.
    home.show();
    NewRecordingCard* card = home.newRecordingCard();
    const auto shown = [&] {
        QStringList texts;
        for (VHint* hint : card->warningHints()) {
            EXPECT_TRUE(hint->isVisible());
            EXPECT_EQ(accessibleName(hint), hint->text());
            texts << hint->text();
        }
        return texts;
    };
    EXPECT_EQ(shown(),
              (QStringList{QString::fromStdString(warnings[0].full()), QString::fromStdString(warnings[1].text)}));
    savePicture(home.window(), "home-two-warnings");

    // The server answers again: its advice goes, what happened to the take stays.
    serverAnswersAgain();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(shown(),
              (QStringList{QString::fromStdString(warnings[0].text), QString::fromStdString(warnings[1].text)}));
    holder.closeInput();
}

TEST(HomeTake, ASoundServerThatNeverAnswersHoldsUpNeitherTheHomeWindowNorStart) {
    CaptureEnvironment& env = CaptureEnvironment::get();
    SilentSoundServer silent(env.dir() + "/silent-sound-server");
    ASSERT_TRUE(silent.ok());
    // The machine's devices and recorders; the scripted capture program.
    const auto devices = machineDevices();
    RealStore* real = new RealStore(devices);
    RecorderStore& store = *real->store;
    store.setMic(true);
    store.setSystemAudio(false);
    store.setMicID("mic");
    ASSERT_TRUE(pumpUntil([&] { return !store.mics().empty(); }));  // the private server lists them
    const std::vector<CaptureDevice> before = store.mics();
    HomeWindowController& home = HomeWindowController::shared();
    home.show();
    home.window()->hide();

    ::setenv("PULSE_SERVER", silent.address().c_str(), 1);
    // Shown again, the window lists the microphones anew without waiting for the
    // answer: the list is the one from before when show() returns.
    home.show();
    EXPECT_EQ(store.mics(), before);
    EXPECT_TRUE(home.window()->isVisible());

    // Start goes on to the capture program at once: its microphone recorder
    // finds the chosen microphone, or the default, itself.
    world().fake->script(takeScript("2"));
    store.start(false);
    EXPECT_EQ(store.phase(), RecorderStore::Phase::waitingForStart());
    EXPECT_EQ(store.mics(), before);
    ASSERT_TRUE(pumpUntil([&] { return store.phase().is(Kind::recording); }));
    EXPECT_GE(silent.connections(), 1u);  // it was asked all the same

    // The question ends without an answer, which tells nothing of the
    // microphones: the list and the choice stay, in the window and saved.
    EXPECT_EQ(nextListing(*devices), std::nullopt);
    expectMicKept(*real, before);
    store.toggle();
    ASSERT_TRUE(pumpUntil([&] { return store.phase().is(Kind::idle) || store.phase().is(Kind::failed); }, 60));
    ::unsetenv("PULSE_SERVER");
}

TEST(HomeTake, ASoundServerThatAnswersLateKeepsTheChosenMicrophone) {
    CaptureEnvironment::get();
    SoundServerPort tcp;
    ASSERT_TRUE(tcp.ok());
    LateSoundServer late(tcp.port(), 1.5);
    ASSERT_TRUE(late.ok());
    const auto devices = machineDevices();
    RealStore* real = new RealStore(devices);
    RecorderStore& store = *real->store;
    store.setMic(true);
    ASSERT_TRUE(pumpUntil([&] { return !store.mics().empty(); }));
    store.setMicID("mic");
    const std::vector<CaptureDevice> before = store.mics();

    // Every question now waits 1.5 s for its answer, and gets it.
    ::setenv("PULSE_SERVER", late.address().c_str(), 1);
    HomeWindowController& home = HomeWindowController::shared();
    home.show();
    const auto listed = nextListing(*devices);
    EXPECT_GE(late.connections(), 2u);  // the window's listing and ours
    ASSERT_TRUE(listed) << "a server that answers in 1.5 s is listed";
    EXPECT_EQ(*listed, before);
    expectMicKept(*real, before);
    ::unsetenv("PULSE_SERVER");
}

TEST(HomeTake, ATakeWithoutASoundServerSaysSoOnceAndTheWindowFollowsTheServerBack) {
    CaptureEnvironment& env = CaptureEnvironment::get();
    ::setenv("VANTREL_RECORDER", recorderPath().c_str(), 1);
    // A client that keeps the private sound server from ending while none is used.
    ChildProcess keeper({"pactl", "subscribe"});
    ::setenv("PULSE_SERVER", ("unix:" + env.dir() + "/no-sound-server").c_str(), 1);
    // The application's own recorders; no microphone is listed without a server.
    RecorderStore& store = *(new RealStore(machineDevices()))->store;
    store.setMic(true);
    store.setSystemAudio(true);
    HomeWindowController& home = HomeWindowController::shared();
    home.show();
    NewRecordingCard* card = home.newRecordingCard();
    SoundServerProbe& sound = SoundServerProbe::shared();
    ASSERT_TRUE(pumpUntil([&] { return sound.completed() > 0; }));
    ASSERT_TRUE(sound.unreachable());
    EXPECT_TRUE(store.mics().empty());

    // The microphone recorder fails once the capture program runs (no
    // countdown) or before it starts (countdown), and the capture program
    // finds no server either: either way, the take says it once.
    std::vector<RecorderStore::Warning> warnings;
    for (const bool countdown : {false, true}) {
        SCOPED_TRACE(countdown ? "with countdown" : "without countdown");
        store.setCountdown(countdown);
        LogLines log;
        const auto micFailed = [&] {
            return std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
                return line.starts_with("The microphone recorder could not be prepared");
            });
        };
        store.start(false);
        if (countdown) {
            ASSERT_TRUE(pumpUntil(micFailed));
            world().clock.advance(3 * RecorderStore::countdownStep);
        }
        ASSERT_TRUE(pumpUntil([&] { return !store.phase().is(Kind::waitingForStart); }, 60));
        ASSERT_EQ(store.phase(), RecorderStore::Phase::recording()) << store.phase().failure.message;
        pumpFor(1.0);  // long enough a take to keep, and for the microphone recorder's answer
        store.toggle();
        ASSERT_TRUE(pumpUntil([&] { return store.phase().is(Kind::idle) || store.phase().is(Kind::failed); }, 60));
        ASSERT_EQ(store.phase(), RecorderStore::Phase::idle()) << store.phase().failure.message;
        warnings = store.warnings();
        ASSERT_EQ(warnings.size(), 1u) << store.warning().value_or("");
        EXPECT_TRUE(warnings[0].text.starts_with("No sound server answered (")) << warnings[0].text;
        EXPECT_TRUE(warnings[0].text.ends_with("), so this take was recorded without the microphone and system audio."))
            << warnings[0].text;
        EXPECT_FALSE(warnings[0].soundServerAdvice.empty());
    }

    const auto shown = [&] {
        QStringList texts;
        for (VHint* hint : card->warningHints()) texts << hint->text();
        return texts;
    };
    home.show();
    settle();
    EXPECT_EQ(shown(), QStringList{QString::fromStdString(warnings[0].full())});
    EXPECT_EQ(card->micToggle()->trailingText(), "No sound server");
    EXPECT_TRUE(card->micMenu()->isHidden());
    savePicture(home.window(), "home-take-without-sound-server");

    // The server answers again: within the card's next look, nothing says
    // that the server or the microphone is missing, the microphones are
    // listed, and the take's own sentence stays.
    serverAnswersAgain();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(pumpUntil([&] { return !store.mics().empty(); })) << "the microphones are listed again";
    settle();
    EXPECT_EQ(shown(), QStringList{QString::fromStdString(warnings[0].text)});
    for (ToggleRow* row : {card->micToggle(), card->systemAudioToggle()}) EXPECT_EQ(row->trailingText(), "On");
    EXPECT_FALSE(card->micMenu()->isHidden());
    EXPECT_EQ(card->micMenu()->currentName(), "System default mic");
    savePicture(home.window(), "home-take-sound-server-back");
}
