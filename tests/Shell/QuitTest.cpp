// The way out with work under way: the program ends soon after its last
// window whatever runs beside it (speech recognition on a long recording, an
// AI plan, a display that never answers the capture probe), and a launch
// during that quit opens a window. The program runs for real, as a process of
// its own; the hand-over between copies is also checked on its socket alone.
#include "ShellTestSupport.h"

#include "App/SingleInstance.h"
#include "Model/VantrelMeta.h"
#include "Support/BarcodeMovie.h"
#include "Support/CaptureEnvironment.h"
#include "Support/LongSpokenRecording.h"
#include "Support/RunCommand.h"
#include "Support/TempDir.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Far more than the quit may take, far less than the work left at quit.
constexpr double kQuitBound = 10;

// A home of its own for each copy of the program: settings, library, and the
// runtime folder where the copies find each other.
struct ProgramHome {
    TempDir dir;
    ProgramHome() {
        for (const char* sub : {"config", "data", "run", "Recordings"}) std::filesystem::create_directories(dir / sub);
        ::chmod((dir / "run").c_str(), 0700);
    }
    std::map<std::string, std::string> env(std::map<std::string, std::string> more = {}) const {
        std::map<std::string, std::string> e = {
            {"HOME", dir.path().string()},
            {"XDG_CONFIG_HOME", (dir / "config").string()},
            {"XDG_DATA_HOME", (dir / "data").string()},
            {"XDG_RUNTIME_DIR", (dir / "run").string()},
            {"VANTREL_LIBRARY_DIR", (dir / "Recordings").string()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"VANTREL_EXIT_AFTER_LAUNCH", "0"},
        };
        for (auto& [k, v] : more) e[k] = v;
        return e;
    }
};

Session longRecording(const ProgramHome& home) {
    const auto folder = home.dir / "Recordings" / "long";
    writeLongSpokenRecording(folder);
    return Session::load(folder).value_or(Session{});
}

bool hasLine(ChildProcess& p, const std::string& line) {
    const auto lines = p.rawLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool waitForLine(ChildProcess& p, const std::string& line, double seconds) {
    const double until = hostNow() + seconds;
    while (!hasLine(p, line)) {
        if (hostNow() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Waits up to `seconds` for the end; a process still running then is killed
// (and reported as not ended).
int waitOrKill(ChildProcess& p, double seconds) {
    const int status = p.wait(seconds);
    if (status != -1) return status;
    p.signal(SIGKILL);
    p.wait(10);
    return -1;
}

std::string text(ChildProcess& p) {
    std::string out;
    for (const auto& l : p.rawLines()) out += l + "\n";
    return out + p.errorText();
}

TEST(QuitWithWorkUnderWay, EndsSoonAfterTheLastWindowAndALaunchMeanwhileOpensAWindow) {
    ProgramHome home;
    const Session session = longRecording(home);
    ASSERT_FALSE(session.directory.empty());
    for (const char* work : {"captions", "plan"}) {
        SCOPED_TRACE(work);
        ChildProcess old({VANTREL_QUIT_PROGRAM, work, session.directory.string()}, home.env());
        // The home window closes, its only window, once the recogniser hears the sound.
        ASSERT_TRUE(waitForLine(old, "closing", 120)) << text(old);
        const double closed = hostNow();

        // The quitting copy stops listening before it waits for anything: a
        // launch then, while it may still run, opens a window of its own (and
        // quits again at once).
        const auto listening = [&home] {
            for (const auto& e : std::filesystem::directory_iterator(home.dir / "run"))
                if (e.path().extension() == ".socket") return true;
            return false;
        };
        const double until = hostNow() + kQuitBound;
        while (listening() && hostNow() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(listening()) << "the quitting copy still takes launches";
        ChildProcess again({VANTREL_BIN_DIR "/vantrel"}, home.env({{"VANTREL_EXIT_AFTER_LAUNCH", "1"}}));

        const int status = waitOrKill(old, 60);
        const double took = hostNow() - closed;
        EXPECT_EQ(status, 0) << text(old);
        EXPECT_LT(took, kQuitBound) << "the process lingered after its last window";
        EXPECT_FALSE(hasLine(old, "finished")) << "the work was over before the quit: it proves nothing";

        EXPECT_EQ(waitOrKill(again, 60), 0) << text(again);
        EXPECT_TRUE(hasLine(again, "window: Vantrel")) << "a launch during the quit opened nothing:\n" << text(again);
        // Nothing of the abandoned recognition was kept as the recording's words.
        EXPECT_FALSE(std::filesystem::exists(session.directory / "transcript.json"));
    }
}

// A TCP port on this computer that takes connections as an X server would and
// never says a word: DISPLAY "127.0.0.1:N" reaches it.
class SilentDisplay {
public:
    SilentDisplay() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        for (number_ = 40; number_ < 200; ++number_) {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(uint16_t(6000 + number_));
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 16) == 0) break;
        }
        // Connections are taken and held, unanswered, until the end.
        accepter_ = std::thread([this] {
            while (!done_) {
                const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) continue;
                if (done_) {
                    ::close(c);
                    break;
                }
                held_.push_back(c);
                ++connections_;
            }
        });
    }
    ~SilentDisplay() {
        done_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        accepter_.join();
        ::close(fd_);
        for (int c : held_) ::close(c);
    }
    std::string display() const { return "127.0.0.1:" + std::to_string(number_); }
    int connections() const { return connections_; }

private:
    int fd_ = -1;
    int number_ = 0;
    std::atomic<bool> done_{false};
    std::atomic<int> connections_{0};
    std::vector<int> held_;
    std::thread accepter_;
};

TEST(QuitWithWorkUnderWay, ADisplayThatNeverAnswersTheCaptureProbeHoldsNoQuit) {
    ProgramHome home;
    SilentDisplay silent;
    // The capture probe asks that display what it offers; a moment later the
    // program's last window closes while the question still waits.
    ChildProcess p({VANTREL_QUIT_PROGRAM, "probe", silent.display()}, home.env({{"VANTREL_DEBUG", "1"}}));
    ASSERT_TRUE(waitForLine(p, "closing", 60)) << text(p);
    const double closed = hostNow();
    const int status = waitOrKill(p, 60);
    EXPECT_EQ(status, 0) << text(p);
    EXPECT_LT(hostNow() - closed, kQuitBound) << "the quit waited for the display";
    EXPECT_GE(silent.connections(), 1) << "the display was never asked: the test proves nothing";
    EXPECT_FALSE(hasLine(p, "finished")) << "the display answered, or the probe gave up before the quit";
    // The question itself was given up: the quit did not have to leave it behind.
    EXPECT_EQ(p.errorText().find("quit: ended without"), std::string::npos) << p.errorText();
}

// ---- The hand-over between copies ----

// A socket at `path` that takes connections and never answers, as a copy that
// is stuck or on its way out: the kernel queues what connects.
int silentSocketAt(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(a.sun_path, p.constData(), size_t(p.size()));
    ::unlink(p.constData());
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(fd, 4), 0);
    return fd;
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST(SingleInstance, ACopyThatDoesNotAnswerIsTakenOverAndItsQuitLeavesTheNewCopysSocket) {
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("vantrel.socket"));

    // The old copy's socket is there and takes the connection, but nobody answers.
    const int stuck = silentSocketAt(path);
    SingleInstance newer(path);
    ASSERT_TRUE(newer.claim()) << "the launch handed over to a copy that never answered";
    EXPECT_TRUE(newer.listening());
    const ino_t newerSocket = inodeOf(path);
    EXPECT_NE(newerSocket, 0u);
    ::close(stuck);

    // An older copy that quits after that leaves the newer one's socket where it is.
    SingleInstance older(QString::fromStdString(dir.file("older.socket")));
    ASSERT_TRUE(older.claim());
    ASSERT_TRUE(std::filesystem::exists(dir / "older.socket"));
    std::filesystem::remove(dir / "older.socket");
    const int later = silentSocketAt(QString::fromStdString(dir.file("older.socket")));
    const ino_t laterSocket = inodeOf(QString::fromStdString(dir.file("older.socket")));
    older.stopListening();
    EXPECT_FALSE(older.listening());
    EXPECT_EQ(inodeOf(QString::fromStdString(dir.file("older.socket"))), laterSocket);
    ::close(later);

    // Its own socket goes with its quit: the next launch finds nobody and starts.
    newer.stopListening();
    EXPECT_FALSE(std::filesystem::exists(dir / "vantrel.socket"));
    SingleInstance next(path);
    EXPECT_TRUE(next.claim());
}

}  // namespace
