#include "Recorder/RecorderProcess.h"

#include "Platform/Base/NumberFormat.h"
#include "Platform/Base/VantrelError.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTimer>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace vantrel {

namespace {

// Enough of standard error to explain a failure; older bytes are dropped.
constexpr size_t kErrorOutputLimit = 4096;
// How long a stop may wait for its command to go down the pipe.
constexpr int kStopWriteLimitMs = 1000;

const char* flag(bool on) { return on ? "1" : "0"; }

}  // namespace

RecorderProcess::RecorderProcess() : process_(new QProcess) {
    reader_.onEvent = [this](const Event& event) {
        if (onEvent) onEvent(event);
    };
    reader_.onLine = [this](std::string_view line) {
        if (onLine) onLine(line);
    };
    connect(process_, &QProcess::readyReadStandardOutput, this, &RecorderProcess::readOutput);
    connect(process_, &QProcess::readyReadStandardError, this, &RecorderProcess::readErrorOutput);
    connect(process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        processEnded(exitCode, status == QProcess::NormalExit);
    });
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::WriteError && stopAsked_) interrupt();
    });
}

RecorderProcess::~RecorderProcess() {
    process_->disconnect(this);
    if (process_->state() == QProcess::NotRunning) {
        delete process_;
        return;
    }
    // Deleting a running QProcess would kill the capture program in the middle
    // of finishing a movie: let it end by itself and tidy up afterwards.
    process_->closeWriteChannel();
    QObject::connect(process_, &QProcess::finished, process_, &QObject::deleteLater);
}

std::filesystem::path RecorderProcess::binaryURL() {
    const char* env = std::getenv("VANTREL_RECORDER");
    if (env && *env) return std::filesystem::path(env);
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (dir.isEmpty()) {
        std::error_code ec;
        dir = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string());
    }
    return std::filesystem::path(dir.toStdString()) / "vantrel-recorder";
}

std::vector<std::string> RecorderProcess::arguments(const std::string& outPath, const DisplayInfo& display, int fps,
                                                    bool showsCursor, bool mic, bool systemAudio) {
    return {outPath,
            std::to_string(display.displayID),
            std::to_string(fps),
            flag(showsCursor),
            flag(mic),
            formatShortest(display.x),
            formatShortest(display.y),
            formatShortest(display.width),
            formatShortest(display.height),
            flag(systemAudio)};
}

void RecorderProcess::start(const std::string& outPath, const DisplayInfo& display, int fps, bool showsCursor, bool mic,
                            bool systemAudio) {
    const std::filesystem::path binary = binaryURL();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(binary, ec) || ::access(binary.c_str(), X_OK) != 0)
        throw VantrelError(1, missingProgramMessage);
    const QString program = QString::fromStdString(binary.string());

    QStringList args;
    for (const std::string& a : arguments(outPath, display, fps, showsCursor, mic, systemAudio))
        args << QString::fromStdString(a);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTREL_NO_MENUBAR", "1");
    env.insert("VANTREL_EXCLUDE_PID", QString::number(::getpid()));
    process_->setProcessEnvironment(env);
    process_->setProgram(program);
    process_->setArguments(args);
    process_->start();
    if (!process_->waitForStarted()) {
        throw std::runtime_error("Couldn't start vantrel-recorder: " + process_->errorString().toStdString());
    }
}

bool RecorderProcess::isRunning() const { return process_->state() == QProcess::Running; }

long long RecorderProcess::processId() const { return isRunning() ? process_->processId() : 0; }

bool RecorderProcess::writeCommand(const char* command) {
    if (!isRunning()) return true;
    const QByteArray line = QByteArray(command) + '\n';
    return process_->write(line) == line.size();
}

void RecorderProcess::stop() {
    if (!isRunning()) return;
    stopAsked_ = true;
    // A write only fills a buffer: "stop" counts once it went down the pipe.
    // When it cannot (the program no longer reads its commands: the write
    // fails, or the bytes are still waiting a second later), the interrupt
    // asks the same of the program.
    if (!writeCommand("stop")) {
        interrupt();
        return;
    }
    QTimer::singleShot(kStopWriteLimitMs, this, [this] {
        if (process_->bytesToWrite() > 0) interrupt();
    });
}

void RecorderProcess::interrupt() {
    if (isRunning()) ::kill(pid_t(process_->processId()), SIGINT);
}

void RecorderProcess::markZoom() { writeCommand("zoom"); }

void RecorderProcess::setPaused(bool paused) { writeCommand(paused ? "pause" : "resume"); }

void RecorderProcess::terminate() {
    reading_ = false;
    if (isRunning()) process_->terminate();
}

void RecorderProcess::readOutput() {
    const QByteArray chunk = process_->readAllStandardOutput();
    if (!reading_) return;
    reader_.consume(std::string_view(chunk.constData(), size_t(chunk.size())));
    // After "stopped" nothing more of the take is read.
    if (reader_.sawStopped()) {
        reading_ = false;
        finished_ = true;
    }
}

void RecorderProcess::readErrorOutput() {
    const QByteArray chunk = process_->readAllStandardError();
    errorOutput_.append(chunk.constData(), size_t(chunk.size()));
    if (errorOutput_.size() > kErrorOutputLimit) errorOutput_.erase(0, errorOutput_.size() - kErrorOutputLimit);
}

void RecorderProcess::processEnded(int exitCode, bool normalExit) {
    if (normalExit) exitCode_ = exitCode;
    // The output is read to its end before the exit counts, so a "stopped"
    // line written just before the exit is never taken for a failure.
    if (reading_) readOutput();
    readErrorOutput();
    if (finished_) return;
    finished_ = true;
    reading_ = false;
    std::string message = reader_.errorMessage();
    if (message.empty()) message = "recorder exited with code " + std::to_string(exitCode);
    if (onEvent) onEvent(RecorderEvents::Failed{message});
}

}  // namespace vantrel
