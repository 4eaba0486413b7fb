// Takes cut short by a crash, with the real capture program on a private X
// server and sound server: a capture program killed in the middle of a take
// still leaves a recording of what it wrote, and a Vantrel killed in the
// middle of a take has it finished, from the take's journal, at the next
// launch: once, and only after its capture program has ended.
#include "RecordingTestSupport.h"

#include "CaptureEnvironment.h"
#include "Library/Library.h"
#include "Model/VantrelMeta.h"
#include "Platform/Base/AtomicFile.h"
#include "Platform/Base/ProcessIdentity.h"
#include "Platform/Core/SettingsStore.h"
#include "Recorder/CaptureOutputReader.h"
#include "Recording/RecorderStore.h"
#include "Recording/TakeFinishing.h"
#include "Recording/TakeJournal.h"
#include "Support/RunCommand.h"
#include "TestCameraDevices.h"

#include <QtCore/QProcess>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <sstream>

// Last: the X headers define names (None, Bool) that the others use.
#include "XTestPointer.h"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;
using Kind = RecorderStore::Phase::Kind;

namespace {

class CrashedTake : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CaptureEnvironment& env = CaptureEnvironment::get();
        // Before anything asks for the library's place: it is fixed once read.
        ::setenv("VANTREL_LIBRARY_DIR", (env.dir() + "/library").c_str(), 1);
        ::setenv("VANTREL_RECORDER", recorderPath().c_str(), 1);
    }

    // About two seconds of pointer moves with four clicks.
    static void drive(XTestPointer& pointer) {
        for (int i = 0; i < 4; ++i) {
            pointer.move(200 + 150 * i, 150 + 80 * i);
            pumpFor(0.25);
            pointer.click();
            pumpFor(0.25);
        }
    }
};

std::string slurp(const fs::path& file) {
    std::string text;
    readWholeFile(file, text);
    return text;
}

// How long each stream of a movie runs, by ffprobe: "video" and "audio".
std::map<std::string, double> streamEnds(const fs::path& movie) {
    const std::string out = runCommand(
                                "ffprobe -v error -show_entries packet=codec_type,pts_time,duration_time -of "
                                "csv=p=0 '" +
                                movie.string() + "'")
                                .out;
    std::map<std::string, double> ends;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string type, pts, duration;
        std::getline(fields, type, ',');
        std::getline(fields, pts, ',');
        std::getline(fields, duration, ',');
        if (pts.empty() || pts == "N/A") continue;
        const double end = std::stod(pts) + (duration.empty() || duration == "N/A" ? 0 : std::stod(duration));
        ends[type] = std::max(ends[type], end);
    }
    return ends;
}

// What a capture program's lines hold, read independently of the application.
RecorderResult eventsOf(const std::string& lines) {
    RecorderResult r;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("t")) continue;
        const std::string t = j["t"];
        if (t == "m") {
            std::optional<std::string> cursor;
            if (j.contains("cursor")) cursor = j["cursor"].get<std::string>();
            r.cursorPositions.push_back({j["time"], j["x"], j["y"], cursor});
        } else if (t == "c") {
            r.clickTimestamps.push_back(j["time"]);
            r.clickPositions.push_back({j["x"], j["y"]});
        } else if (t == "z") {
            r.zoomTimestamps.push_back(j["time"]);
        } else if (t == "k") {
            r.keyTimestamps.push_back(j["time"]);
        } else if (t == "s") {
            r.scrollTimestamps.push_back(j["time"]);
        }
    }
    return r;
}

using Environment = std::map<QString, QString>;

// Starts the application as a user would start it after a crash; it tells its
// windows, then, once its recovery has ended, its recordings, and quits.
void start(QProcess& app, const Environment& extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTREL_EXIT_AFTER_LAUNCH", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto& [key, value] : extra) env.insert(key, value);
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(VANTREL_BIN_DIR "/vantrel"), {});
}

// The application launched once; what it prints.
std::string launch(const Environment& extra = {}) {
    QProcess app;
    start(app, extra);
    EXPECT_TRUE(app.waitForFinished(120000));
    EXPECT_EQ(app.exitCode(), 0);
    return QString::fromUtf8(app.readAllStandardOutput()).toStdString();
}

// Reads what a running application prints until it has printed `text`.
bool readUntil(QProcess& app, std::string& out, const std::string& text) {
    return pumpUntil(
        [&] {
            app.waitForReadyRead(20);
            out += QString::fromUtf8(app.readAllStandardOutput()).toStdString();
            return out.find(text) != std::string::npos;
        },
        60);
}

// The capture program, behind a stand-in that writes down every join it is
// asked for and, while its gate is shut, holds each join back before it starts.
struct CountedJoiner {
    TempDir dir;
    fs::path script = dir.file("joiner.sh"), log = dir.file("joins.txt"), gate = dir.file("gate");

    explicit CountedJoiner(bool shut) {
        if (shut) writeFileAtomically(gate, "");
        writeFileAtomically(script,
                            "#!/bin/sh\n"
                            "if [ \"$1\" = --join ]; then\n"
                            "  echo \"$2\" >> '" +
                                log.string() +
                                "'\n"
                                "  while [ -e '" +
                                gate.string() +
                                "' ]; do sleep 0.05; done\n"
                                "fi\n"
                                "exec '" +
                                recorderPath() + "' \"$@\"\n");
        fs::permissions(script, fs::perms::owner_all);
    }
    Environment environment() const { return {{"VANTREL_RECORDER", QString::fromStdString(script.string())}}; }
    int joins() const {
        std::string text;
        if (!fs::exists(log)) return 0;
        readWholeFile(log, text);
        return int(std::count(text.begin(), text.end(), '\n'));
    }
    void open() { fs::remove(gate); }
};

// A one-second movie of `size` as the capture program writes a take's part.
void makePart(const fs::path& file, const std::string& size) {
    run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=" + size +
        ":rate=30 -t 1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + file.string() + "'");
}

// A paused take as a crash of Vantrel and its capture program leaves it: the
// first part under the movie's name, the later ones beside it, and a journal
// whose processes have ended. A part of another picture size cannot be joined.
fs::path pausedTake(const std::string& name, const std::vector<std::string>& sizes) {
    const fs::path folder = fs::path(std::getenv("VANTREL_LIBRARY_DIR")) / name;
    fs::create_directories(folder);
    for (size_t i = 0; i < sizes.size(); ++i)
        makePart(i == 0 ? folder / "screen.mp4" : folder / ("screen.mp4.part" + std::to_string(i) + ".mp4"), sizes[i]);
    writeFileAtomically(folder / TakeJournal::fileName,
                        "{\"journal\":\"take\",\"video\":\"screen.mp4\"}\n"
                        "{\"t\":\"started\",\"t0\":40}\n"
                        "{\"t\":\"c\",\"time\":0.5,\"x\":0.5,\"y\":0.5}\n");
    return folder;
}

// How often a launch's output lists the recording in `folder`.
size_t timesListedIn(const std::string& out, const fs::path& folder) {
    size_t n = 0;
    const std::string line = "recording: " + folder.string() + "\n";
    for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
    return n;
}

// The files a take's folder holds beside its recording.
std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.find(".part") != std::string::npos || name.find(".joining") != std::string::npos ||
            name.find(".finishing") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

// A store that records the screen and the system's sound, no camera, no
// microphone and no countdown, with settings of its own.
struct ScreenTake {
    TempDir dir;
    SettingsStore settings{QString::fromStdString(dir.file("s.ini"))};
    RecorderStore store{RecorderStore::Services{.settings = &settings}};

    ScreenTake() {
        store.setCountdown(false);
        store.setFps(30);
        store.setCamera(false);
        store.setMic(false);
        store.setSystemAudio(true);
    }
};

// Each second of a movie is written out once the encoder has passed the next
// key frame: waits, however long that takes, until `movie` on disk holds more
// than `seconds`, and says how much it holds. Read every tenth of a second, so
// that the reading does not hold back the encoder it waits for.
double waitUntilWritten(const fs::path& movie, double seconds) {
    double written = 0;
    for (int i = 0; i < 600 && written <= seconds; ++i) {
        pumpFor(0.1);
        written = probeMovie(movie.string()).duration;
    }
    return written;
}

void expectEvents(const VantrelMeta& meta, const RecorderResult& expected) {
    EXPECT_EQ(meta.cursorPositions, expected.cursorPositions);
    EXPECT_EQ(meta.clickTimestamps, expected.clickTimestamps);
    EXPECT_EQ(meta.clickPositions, expected.clickPositions);
    EXPECT_EQ(meta.zoomTimestamps, expected.zoomTimestamps);
    EXPECT_EQ(meta.keyTimestamps.value_or(std::vector<double>{}), expected.keyTimestamps);
    EXPECT_EQ(meta.scrollTimestamps.value_or(std::vector<double>{}), expected.scrollTimestamps);
}

TEST_F(CrashedTake, ACaptureProgramKilledMidTakeLeavesARecordingTheLibraryLists) {
    ScreenTake take;
    RecorderStore& store = take.store;

    XTestPointer pointer;
    ASSERT_TRUE(pointer.ok());
    pointer.move(100, 100);
    store.start(false);
    // Every line the store receives, seen beside its journal.
    ASSERT_NE(store.recorder(), nullptr);
    std::string received;
    store.recorder()->onLine = [&received, journal = store.recorder()->onLine](std::string_view line) {
        received.append(line).append("\n");
        journal(line);
    };
    ASSERT_TRUE(pumpUntil([&] { return !store.phase().is(Kind::waitingForStart); }, 60));
    ASSERT_EQ(store.phase(), RecorderStore::Phase::recording()) << store.phase().failure.message;
    pumpFor(0.4);  // the input side is installed right after the start
    drive(pointer);
    ASSERT_TRUE(pumpUntil([&] { return store.clickCount() == 4; }));
    const fs::path folder = *store.outDir();
    EXPECT_TRUE(fs::exists(folder / TakeJournal::fileName));
    const double written = waitUntilWritten(folder / "screen.mp4", 1.0);
    ASSERT_GT(written, 1.0) << "two seconds of the take were never written";

    ::kill(pid_t(store.recorder()->processId()), SIGKILL);
    ASSERT_TRUE(pumpUntil([&] { return store.phase().is(Kind::failed); }, 60));
    EXPECT_EQ(store.phase(), RecorderStore::Phase::failed(RecorderStore::RecordFailure::other(
                                 "The capture program stopped unexpectedly (exit status 9).")));
    ASSERT_TRUE(store.warning());
    EXPECT_EQ(store.warning()->rfind("The recording ended early. Its first 00:0", 0), 0u) << *store.warning();

    std::string error;
    const auto meta = VantrelMeta::read(folder, &error);
    ASSERT_TRUE(meta) << error;
    EXPECT_FALSE(fs::exists(folder / TakeJournal::fileName));
    const ProbeInfo movie = probeMovie((folder / "screen.mp4").string());
    ASSERT_TRUE(movie.ok);
    EXPECT_NEAR(meta->duration, movie.duration, 0.1);
    EXPECT_GE(meta->duration, written - 0.1);  // the sound may run a frame past the picture
    EXPECT_EQ(meta->width, 1280);
    EXPECT_EQ(meta->height, 720);
    EXPECT_TRUE(meta->hasAudio);
    EXPECT_EQ(meta->clickTimestamps.size(), 4u);
    expectEvents(*meta, eventsOf(received));

    // What reached the disk plays to its end, picture and sound alike.
    const auto ends = streamEnds(folder / "screen.mp4");
    ASSERT_TRUE(ends.count("video") && ends.count("audio"));
    EXPECT_NEAR(ends.at("audio"), ends.at("video"), 0.15);

    Library::shared().reload();
    const auto& sessions = Library::shared().sessions();
    EXPECT_EQ(std::count_if(sessions.begin(), sessions.end(), [&](const Session& s) { return s.directory == folder; }),
              1);
}

// A file system of `bytes`, mounted over a folder of its own while it lives.
class SmallDisk {
public:
    explicit SmallDisk(size_t bytes) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) mounted_ = true;
        else why_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    fs::path operator/(const std::string& name) const { return dir_.path() / name; }

private:
    TempDir dir_;
    bool mounted_ = false;
    std::string why_;
};

// The disk the screen movie is written to fills up in the middle of the take:
// the capture program stops, and what it kept of the movie plays without an
// error to its end, as long as the note says.
TEST_F(CrashedTake, ATakeAFullDiskStoppedKeepsAMovieThatPlaysToItsEnd) {
    SmallDisk disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << disk.why();
    // The movie alone goes to the small disk, so that the take's other files
    // still find room and the store's own account of the movie shows.
    auto newDirectory = [&disk] {
        const fs::path folder = Session::newDirectory();
        fs::create_symlink(disk / "screen.mp4", folder / "screen.mp4");
        return folder;
    };
    TempDir dir;
    SettingsStore settings{QString::fromStdString(dir.file("s.ini"))};
    RecorderStore store{RecorderStore::Services{.settings = &settings, .newDirectory = newDirectory}};
    store.setCountdown(false);
    store.setFps(30);
    store.setCamera(false);
    store.setMic(false);
    store.setSystemAudio(true);
    store.start(false);
    ASSERT_TRUE(pumpUntil([&] { return !store.phase().is(Kind::waitingForStart); }, 60));
    ASSERT_EQ(store.phase(), RecorderStore::Phase::recording()) << store.phase().failure.message;
    const fs::path folder = *store.outDir();
    ASSERT_TRUE(pumpUntil([&] { return store.phase().is(Kind::failed); }, 240)) << "the disk never filled up";
    EXPECT_EQ(store.phase(), RecorderStore::Phase::failed(RecorderStore::RecordFailure::other(
                                 "The disk is full, so the recording stopped. Free some space, then record again.")));

    // Every frame kept decodes, to the end of the movie.
    const fs::path movie = folder / "screen.mp4";
    const CommandResult decoded = runCommand("ffmpeg -nostdin -v error -i '" + movie.string() + "' -f null - 2>&1");
    EXPECT_EQ(decoded.status, 0);
    EXPECT_EQ(decoded.out, "") << "the movie reads with errors";
    const CommandResult frames = runCommand(
        "ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 '" +
        movie.string() + "'");
    ASSERT_EQ(frames.status, 0);
    const double plays = std::stod(frames.out) / 30;
    EXPECT_GE(plays, 1.0);

    // The document and the note give the time that plays.
    std::string error;
    const auto meta = VantrelMeta::read(folder, &error);
    ASSERT_TRUE(meta) << error;
    EXPECT_NEAR(meta->duration, plays, 0.05);
    EXPECT_TRUE(meta->clickTimestamps.empty());
    EXPECT_EQ(store.warning(), "The recording ended early. Its first " + formatElapsed(plays) + " were kept: screen.");
    EXPECT_FALSE(fs::exists(folder / TakeJournal::fileName));
}

TEST_F(CrashedTake, AVantrelKilledMidTakeIsFinishedAtTheNextLaunchAndListedOnce) {
    TempDir dir;
    ChildProcess driver({VANTREL_TAKE_DRIVER, dir.file("s.ini")});
    const auto started = driver.waitFor("recording", 90);
    ASSERT_TRUE(started) << driver.errorText();
    const fs::path folder = (*started)["dir"].get<std::string>();
    const auto recorder = ProcessIdentity::of(pid_t((*started)["recorder"].get<long long>()));
    ASSERT_TRUE(recorder);

    XTestPointer pointer;
    ASSERT_TRUE(pointer.ok());
    pumpFor(0.4);
    drive(pointer);
    // The capture program holds still while Vantrel dies, so that the next
    // launch finds it still at work on the movie.
    ::kill(recorder->pid, SIGSTOP);
    driver.signal(SIGKILL);
    EXPECT_EQ(driver.wait(30), 128 + SIGKILL);

    auto timesListed = [&](const std::string& out) { return timesListedIn(out, folder); };

    std::string out = launch();
    EXPECT_EQ(timesListed(out), 0u) << out;
    EXPECT_FALSE(fs::exists(folder / VantrelMeta::fileName));
    ASSERT_TRUE(fs::exists(folder / TakeJournal::fileName));

    // Its input closed, the capture program finishes the movie and ends.
    ::kill(recorder->pid, SIGCONT);
    ASSERT_TRUE(pumpUntil([&] { return !recorder->isRunning(); }, 60));
    const std::string journal = slurp(folder / TakeJournal::fileName);

    out = launch();
    EXPECT_EQ(timesListed(out), 1u) << out;
    EXPECT_NE(out.find("warning: Recovered 1 recording that a crash cut short.\n"), std::string::npos) << out;
    std::string error;
    const auto meta = VantrelMeta::read(folder, &error);
    ASSERT_TRUE(meta) << error;
    EXPECT_FALSE(fs::exists(folder / TakeJournal::fileName));
    const ProbeInfo movie = probeMovie((folder / "screen.mp4").string());
    ASSERT_TRUE(movie.ok);
    EXPECT_NEAR(meta->duration, movie.duration, 0.1);
    EXPECT_GT(meta->duration, 1.0);
    EXPECT_TRUE(meta->hasAudio);
    EXPECT_EQ(meta->clickTimestamps.size(), 4u);
    expectEvents(*meta, eventsOf(journal));

    // A second launch changes nothing.
    const std::string document = slurp(folder / VantrelMeta::fileName);
    out = launch();
    EXPECT_EQ(timesListed(out), 1u) << out;
    EXPECT_EQ(out.find("warning:"), std::string::npos) << out;
    EXPECT_EQ(slurp(folder / VantrelMeta::fileName), document);
}

TEST_F(CrashedTake, AVantrelKilledMidTakeKeepsItsWebcamAndMicrophone) {
    TempDir dir;
    ChildProcess driver({VANTREL_TAKE_DRIVER, dir.file("s.ini"), "devices"});
    const auto started = driver.waitFor("recording", 90);
    ASSERT_TRUE(started) << driver.errorText();
    const fs::path folder = (*started)["dir"].get<std::string>();
    const auto recorder = ProcessIdentity::of(pid_t((*started)["recorder"].get<long long>()));
    ASSERT_TRUE(recorder);
    // A few seconds of camera and microphone, each written as it comes.
    pumpFor(3.5);
    EXPECT_TRUE(fs::exists(folder / ".webcam.mov.partial"));
    EXPECT_TRUE(fs::exists(folder / ".mic.m4a.partial"));
    driver.signal(SIGKILL);
    EXPECT_EQ(driver.wait(30), 128 + SIGKILL);
    // Its input closed, the capture program finishes the screen movie and ends.
    ASSERT_TRUE(pumpUntil([&] { return !recorder->isRunning(); }, 60));
    const auto journal = TakeJournal::read(folder);
    ASSERT_TRUE(journal);

    const std::string out = launch();
    EXPECT_EQ(timesListedIn(out, folder), 1u) << out;
    std::string error;
    const auto meta = VantrelMeta::read(folder, &error);
    ASSERT_TRUE(meta) << error;
    ASSERT_EQ(meta->webcam, "webcam.mov");
    ASSERT_EQ(meta->mic, "mic.m4a");
    EXPECT_TRUE(meta->hasAudio);
    EXPECT_EQ(leftovers(folder), std::vector<std::string>{});

    // Both read, and run as long as the screen but for the last moments the
    // crash cut off.
    const ProbeInfo screen = probeMovie((folder / "screen.mp4").string());
    const ProbeInfo webcam = probeMovie((folder / "webcam.mov").string());
    const ProbeInfo mic = probeMovie((folder / "mic.m4a").string());
    ASSERT_TRUE(screen.ok && webcam.ok && mic.ok);
    EXPECT_GT(screen.duration, 3.0);
    EXPECT_EQ(webcam.codecs, std::vector<std::string>{"h264"});
    EXPECT_EQ(mic.codecs, std::vector<std::string>{"aac"});
    EXPECT_NEAR(webcam.duration, screen.duration, 1.0);
    EXPECT_NEAR(mic.duration, screen.duration, 1.0);
    // The camera is placed as a stop would place it, from what the take noted
    // while it ran.
    ASSERT_TRUE(meta->webcamOffset);
    EXPECT_EQ(meta->webcamOffset, TakeFinishing::webcamOffset(journal->hostT0, journal->webcamFirstHostTime,
                                                              journal->captureStartedAt, journal->webcamStartedAt));
    EXPECT_LE(*meta->webcamOffset, 0.02);
    EXPECT_GT(*meta->webcamOffset, -1.0);
}

// A stopped take whose webcam and microphone files cannot be finished under
// their names (taken here by folders of the user's, a stand-in for a full
// disk or any failed write): the take is kept with the files as they were
// recorded, which read, the store says why, and the next launch finishes them.
TEST_F(CrashedTake, SideFilesThatCannotBeFinishedAreKeptAndFinishedAtTheNextLaunch) {
    TempDir dir;
    SettingsStore settings{QString::fromStdString(dir.file("s.ini"))};
    auto newDirectory = [] {
        const fs::path folder = Session::newDirectory();
        for (const char* name : {"webcam.mov", "mic.m4a"}) fs::create_directories(folder / name / "kept");
        return folder;
    };
    RecorderStore store{RecorderStore::Services{
        .settings = &settings, .newDirectory = newDirectory, .devices = std::make_shared<TestCameraDevices>()}};
    store.setCountdown(false);
    store.setFps(30);
    store.setCamera(true);
    store.setMic(true);
    store.setSystemAudio(true);
    std::vector<Session> finished;
    store.onFinished = [&](const Session& s) { finished.push_back(s); };
    store.start(false);
    ASSERT_TRUE(pumpUntil([&] { return !store.phase().is(Kind::waitingForStart); }, 60));
    ASSERT_EQ(store.phase(), RecorderStore::Phase::recording()) << store.phase().failure.message;
    const fs::path folder = *store.outDir();
    ASSERT_GT(waitUntilWritten(folder / "screen.mp4", 1.0), 1.0);
    store.toggle();
    ASSERT_TRUE(pumpUntil([&] { return store.phase().is(Kind::idle) || store.phase().is(Kind::failed); }, 120));
    ASSERT_EQ(store.phase(), RecorderStore::Phase::idle()) << store.phase().failure.message;
    ASSERT_EQ(finished.size(), 1u);

    // Told, each of them.
    ASSERT_TRUE(store.warning());
    const std::string warning = *store.warning();
    EXPECT_EQ(warning.rfind("The webcam couldn't be finished (", 0), 0u) << warning;
    EXPECT_NE(warning.find("The microphone couldn't be finished ("), std::string::npos) << warning;
    EXPECT_NE(warning.find("it is kept as recorded, and Vantrel tries again at the next launch."), std::string::npos)
        << warning;
    // The document names the recorded files, which read as they are; the
    // journal stays for the next launch.
    std::string error;
    auto meta = VantrelMeta::read(folder, &error);
    ASSERT_TRUE(meta) << error;
    EXPECT_EQ(finished[0].meta, *meta);
    ASSERT_EQ(meta->webcam, ".webcam.mov.partial");
    ASSERT_EQ(meta->mic, ".mic.m4a.partial");
    const ProbeInfo screen = probeMovie((folder / "screen.mp4").string());
    const ProbeInfo keptWebcam = probeMovie((folder / *meta->webcam).string());
    const ProbeInfo keptMic = probeMovie((folder / *meta->mic).string());
    ASSERT_TRUE(screen.ok && keptWebcam.ok && keptMic.ok);
    EXPECT_EQ(keptWebcam.codecs, std::vector<std::string>{"h264"});
    EXPECT_EQ(keptMic.codecs, std::vector<std::string>{"aac"});
    EXPECT_NEAR(keptWebcam.duration, screen.duration, 1.0);
    EXPECT_TRUE(fs::exists(folder / TakeJournal::fileName));
    for (const auto& e : fs::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().find(".finishing-"), std::string::npos) << e.path();

    // This process recorded the take; the journal is made to name one that
    // has since ended, as a later launch would find it.
    {
        std::string text = slurp(folder / TakeJournal::fileName);
        const size_t end = text.find('\n');
        auto take = nlohmann::json::parse(text.substr(0, end));
        ASSERT_EQ(take.value("journal", ""), "take");
        take["app"]["started"] = take["app"]["started"].get<uint64_t>() + 1;
        writeFileAtomically(folder / TakeJournal::fileName, take.dump() + text.substr(end));
    }
    // The user frees the names; the next launch finishes both, once.
    fs::remove_all(folder / "webcam.mov");
    fs::remove_all(folder / "mic.m4a");
    const std::string out = launch();
    EXPECT_EQ(timesListedIn(out, folder), 1u) << out;
    meta = VantrelMeta::read(folder, &error);
    ASSERT_TRUE(meta) << error;
    EXPECT_EQ(meta->webcam, "webcam.mov");
    EXPECT_EQ(meta->mic, "mic.m4a");
    const ProbeInfo webcam = probeMovie((folder / "webcam.mov").string());
    const ProbeInfo mic = probeMovie((folder / "mic.m4a").string());
    EXPECT_NEAR(webcam.duration, keptWebcam.duration, 0.05);
    EXPECT_NEAR(mic.duration, keptMic.duration, 0.05);
    EXPECT_FALSE(fs::exists(folder / ".webcam.mov.partial"));
    EXPECT_FALSE(fs::exists(folder / ".mic.m4a.partial"));
    EXPECT_FALSE(fs::exists(folder / TakeJournal::fileName));
}

// A paused take's parts, left unjoined by a capture program that was killed,
// are joined at the next launch: the recording is one movie of every part.
TEST_F(CrashedTake, APausedTakesPartsAreJoinedAtTheNextLaunch) {
    TempDir dir;
    ChildProcess driver({VANTREL_TAKE_DRIVER, dir.file("s.ini"), "pause"});
    const auto started = driver.waitFor("recording", 90);
    ASSERT_TRUE(started) << driver.errorText();
    const fs::path folder = (*started)["dir"].get<std::string>();
    const auto recorder = ProcessIdentity::of(pid_t((*started)["recorder"].get<long long>()));
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(driver.waitFor("resumed", 30)) << driver.errorText();
    pumpFor(1.5);
    // Neither gets to finish: the capture program holds still while Vantrel
    // dies, then is killed in turn.
    ::kill(recorder->pid, SIGSTOP);
    driver.signal(SIGKILL);
    EXPECT_EQ(driver.wait(30), 128 + SIGKILL);
    ::kill(recorder->pid, SIGKILL);
    ASSERT_TRUE(pumpUntil([&] { return !recorder->isRunning(); }, 60));
    ASSERT_TRUE(fs::exists(folder / "screen.mp4.part1.mp4"));
    const ProbeInfo first = probeMovie((folder / "screen.mp4").string());
    const ProbeInfo second = probeMovie((folder / "screen.mp4.part1.mp4").string());
    ASSERT_TRUE(first.ok && second.ok);

    const std::string out = launch();
    EXPECT_EQ(timesListedIn(out, folder), 1u) << out;
    std::string error;
    const auto meta = VantrelMeta::read(folder, &error);
    ASSERT_TRUE(meta) << error;
    EXPECT_EQ(leftovers(folder), std::vector<std::string>{});
    const ProbeInfo movie = probeMovie((folder / "screen.mp4").string());
    ASSERT_TRUE(movie.ok);
    EXPECT_NEAR(movie.duration, first.duration + second.duration, 0.2);
    EXPECT_NEAR(meta->duration, movie.duration, 0.1);
}

// The same with Vantrel still running: the take that ended early keeps every
// part it recorded.
TEST_F(CrashedTake, ACaptureProgramKilledAfterAPauseLeavesOneJoinedMovie) {
    ScreenTake take;
    RecorderStore& store = take.store;
    store.start(false);
    ASSERT_TRUE(pumpUntil([&] { return !store.phase().is(Kind::waitingForStart); }, 60));
    ASSERT_EQ(store.phase(), RecorderStore::Phase::recording()) << store.phase().failure.message;
    const fs::path folder = *store.outDir();
    pumpFor(1.0);
    store.togglePause();
    ASSERT_TRUE(pumpUntil([&] { return store.isPaused(); }));
    pumpFor(0.5);
    store.togglePause();
    ASSERT_TRUE(pumpUntil([&] { return !store.isPaused(); }));
    ASSERT_TRUE(fs::exists(folder / "screen.mp4.part1.mp4"));
    const double second = waitUntilWritten(folder / "screen.mp4.part1.mp4", 1.0);
    ASSERT_GT(second, 1.0) << "two seconds of the resumed part were never written";
    const double first = probeMovie((folder / "screen.mp4").string()).duration;

    ::kill(pid_t(store.recorder()->processId()), SIGKILL);
    ASSERT_TRUE(pumpUntil([&] { return store.phase().is(Kind::failed); }, 60));
    std::string error;
    const auto meta = VantrelMeta::read(folder, &error);
    ASSERT_TRUE(meta) << error;
    EXPECT_EQ(leftovers(folder), std::vector<std::string>{});
    const ProbeInfo movie = probeMovie((folder / "screen.mp4").string());
    ASSERT_TRUE(movie.ok);
    EXPECT_GE(movie.duration, first + second - 0.1);
    EXPECT_NEAR(meta->duration, movie.duration, 0.1);
}

// Joining a long paused take takes minutes: the windows show at once, and the
// recording joins the list when its recovery ends. A second launch meanwhile
// waits for the joiner, even once the Vantrel that started it has died,
// rather than start another on the same files.
TEST_F(CrashedTake, ALaunchShowsItsWindowsWhileAPausedTakeIsJoinedAndNoJoinerIsDoubled) {
    const fs::path folder = pausedTake("20260101-100000", {"160x120", "160x120"});
    CountedJoiner joiner(true);
    QProcess first;
    start(first, joiner.environment());
    std::string out;
    ASSERT_TRUE(readUntil(first, out, "window: Vantrel\n")) << out;
    ASSERT_TRUE(pumpUntil([&] { return joiner.joins() == 1; }, 60));
    // The home window is up while the join is held back.
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(out.find("recording: "), std::string::npos) << out;

    // On another display, so that it is not handed over to the first.
    QProcess second;
    Environment other = joiner.environment();
    other["DISPLAY"] = QString::fromStdString(CaptureEnvironment::get().display() + ".0");
    start(second, other);
    std::string secondOut;
    ASSERT_TRUE(readUntil(second, secondOut, "window: Vantrel\n")) << secondOut;

    // The first Vantrel dies in the middle of the join; its joiner lives on.
    first.kill();
    first.waitForFinished();
    joiner.open();
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitCode(), 0);
    secondOut += QString::fromUtf8(second.readAllStandardOutput()).toStdString();
    EXPECT_EQ(joiner.joins(), 1);
    EXPECT_EQ(timesListedIn(secondOut, folder), 1u) << secondOut;
    EXPECT_NE(secondOut.find("warning: Recovered 1 recording that a crash cut short.\n"), std::string::npos)
        << secondOut;
    std::string error;
    const auto meta = VantrelMeta::read(folder, &error);
    ASSERT_TRUE(meta) << error;
    EXPECT_NEAR(meta->duration, 2.0, 0.15);
    EXPECT_EQ(meta->clickTimestamps, std::vector<double>{0.5});
    EXPECT_EQ(leftovers(folder), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(folder / TakeJournal::fileName));
}

// A part that cannot be joined stays beside the movie with the journal, the
// recording is listed with what could be joined and says so, and a later
// launch tries again, saying nothing new, until the part can be joined.
TEST_F(CrashedTake, AJoinThatFailsKeepsItsPartsSaysSoAndIsTriedAgain) {
    const fs::path folder = pausedTake("20260101-110000", {"160x120", "160x120", "96x72"});
    CountedJoiner joiner(false);

    std::string out = launch(joiner.environment());
    EXPECT_EQ(joiner.joins(), 1);
    EXPECT_EQ(timesListedIn(out, folder), 1u) << out;
    EXPECT_NE(out.find("warning: Recovered 1 recording that a crash cut short. 2 of 3 parts could be joined; the "
                       "rest are in the folder.\n"),
              std::string::npos)
        << out;
    std::string error;
    auto meta = VantrelMeta::read(folder, &error);
    ASSERT_TRUE(meta) << error;
    EXPECT_NEAR(meta->duration, 2.0, 0.15);
    EXPECT_EQ(leftovers(folder), std::vector<std::string>{"screen.mp4.part2.mp4"});
    EXPECT_TRUE(fs::exists(folder / TakeJournal::fileName));

    out = launch(joiner.environment());
    EXPECT_EQ(joiner.joins(), 2);
    EXPECT_EQ(timesListedIn(out, folder), 1u) << out;
    EXPECT_EQ(out.find("warning:"), std::string::npos) << out;
    const auto kept = leftovers(folder);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(fs::exists(folder / TakeJournal::fileName));

    // Once the part can be joined, it is, and the recording is whole.
    makePart(folder / kept.front(), "160x120");
    out = launch(joiner.environment());
    EXPECT_EQ(joiner.joins(), 3);
    EXPECT_EQ(timesListedIn(out, folder), 1u) << out;
    EXPECT_EQ(out.find("warning:"), std::string::npos) << out;
    meta = VantrelMeta::read(folder, &error);
    ASSERT_TRUE(meta) << error;
    EXPECT_NEAR(meta->duration, 3.0, 0.15);
    EXPECT_EQ(leftovers(folder), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(folder / TakeJournal::fileName));
}

// A first part the joiner cannot read is set aside as ".part0.mp4", the movie
// holding the parts after it; later launches put it back in front and try
// again, and once it reads it is joined first.
TEST_F(CrashedTake, AFirstPartSetAsideIsTriedAgainAndJoinedFirstOnceItReads) {
    const fs::path folder = pausedTake("20260101-120000", {"160x120", "160x120", "160x120"});
    writeFileAtomically(folder / "screen.mp4", "a first part cut off before its header");
    CountedJoiner joiner(false);

    std::string out = launch(joiner.environment());
    EXPECT_EQ(joiner.joins(), 1);
    EXPECT_NE(out.find("2 of 3 parts could be joined; the rest are in the folder.\n"), std::string::npos) << out;
    EXPECT_EQ(leftovers(folder), std::vector<std::string>{"screen.mp4.part0.mp4"});
    std::string error;
    auto meta = VantrelMeta::read(folder, &error);
    ASSERT_TRUE(meta) << error;
    EXPECT_NEAR(meta->duration, 2.0, 0.15);

    // Tried again, to the same end, which is no news.
    out = launch(joiner.environment());
    EXPECT_EQ(joiner.joins(), 2);
    EXPECT_EQ(out.find("warning:"), std::string::npos) << out;
    EXPECT_EQ(leftovers(folder), std::vector<std::string>{"screen.mp4.part0.mp4"});
    EXPECT_NEAR(probeMovie((folder / "screen.mp4").string()).duration, 2.0, 0.15);

    makePart(folder / "screen.mp4.part0.mp4", "160x120");
    out = launch(joiner.environment());
    EXPECT_EQ(joiner.joins(), 3);
    EXPECT_EQ(out.find("warning:"), std::string::npos) << out;
    meta = VantrelMeta::read(folder, &error);
    ASSERT_TRUE(meta) << error;
    EXPECT_NEAR(meta->duration, 3.0, 0.15);
    EXPECT_EQ(leftovers(folder), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(folder / TakeJournal::fileName));
}

}  // namespace
