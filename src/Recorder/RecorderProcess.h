#pragma once
// The application's side of one take's capture program: starts
// `vantrel-recorder` as a child process, reads its protocol lines, collects the
// take's pointer, click, zoom, key and scroll data, and writes the commands
// "stop", "zoom", "pause" and "resume" to it. Used on the main thread only.
#include "Model/DisplayInfo.h"
#include "Recorder/CaptureOutputReader.h"
#include "Recorder/RecorderEvent.h"

#include <QtCore/QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QProcess;

namespace vantrel {

class RecorderProcess : public QObject {
    Q_OBJECT
public:
    using Event = RecorderEvent;

    // The text of the error thrown when the capture program cannot be found.
    static constexpr const char* missingProgramMessage =
        "vantrel-recorder is missing from the application folder — rebuild with scripts/build";

    RecorderProcess();
    // A capture program that still runs is left to finish on its own (its
    // standard input closes, which stops the take); it is not killed.
    ~RecorderProcess() override;

    // Where the capture program is: $VANTREL_RECORDER when set and not empty,
    // else "vantrel-recorder" beside the running executable.
    static std::filesystem::path binaryURL();

    // The ten arguments of a take, in the capture program's order.
    static std::vector<std::string> arguments(const std::string& outPath, const DisplayInfo& display, int fps,
                                              bool showsCursor, bool mic, bool systemAudio);

    // Launches the capture program; call once. Throws VantrelError code 1 when
    // the program is missing or not executable, std::runtime_error when it
    // cannot be launched.
    void start(const std::string& outPath, const DisplayInfo& display, int fps, bool showsCursor, bool mic,
               bool systemAudio);

    // Commands, written only while the process runs. A "stop" that cannot be
    // written interrupts the process instead.
    void stop();
    void markZoom();
    void setPaused(bool paused);
    // Stops reading the output and terminates the process. Its end is still
    // reported (as `failed`) unless the take had already ended.
    void terminate();

    // Receives every event on the main thread, in the order of the lines.
    std::function<void(const Event&)> onEvent;
    // Sees every protocol line read (without its line feed), just before its
    // event, so that the take's record can be kept outside the application.
    std::function<void(std::string_view)> onLine;

    bool isRunning() const;
    // The capture program's process id while it runs, else 0.
    long long processId() const;
    // Its exit status once it has exited normally; none while it runs or
    // after it was ended by a signal.
    const std::optional<int>& exitCode() const { return exitCode_; }
    // The take's end was reported, by "stopped" or by the process's end.
    bool isFinished() const { return finished_; }
    const RecorderResult& collected() const { return reader_.collected(); }
    // The last few kilobytes the capture program wrote to standard error.
    const std::string& errorOutput() const { return errorOutput_; }

private:
    void readOutput();
    void readErrorOutput();
    void processEnded(int exitCode, bool normalExit);
    bool writeCommand(const char* command);
    // SIGINT: the program's other way to hear "stop".
    void interrupt();

    QProcess* process_;
    CaptureOutputReader reader_;
    bool reading_ = true;
    bool finished_ = false;
    bool stopAsked_ = false;
    std::string errorOutput_;
    std::optional<int> exitCode_;
};

}  // namespace vantrel
