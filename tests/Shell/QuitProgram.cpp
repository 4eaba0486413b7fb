// The program with long work under way when its last window closes: the very
// program (Program::run), which at launch starts recognising the speech of the
// recording given to it ("captions"), or planning an AI edit of it ("plan"),
// prints each stage it hears, and closes its home window, its only window,
// once recognition runs (unless told "keep-window": the user closes it then).
// Or it asks the X display given to it what it offers ("probe"), and closes
// its window a moment later. It prints "closing" just before, and "finished"
// if the work ever hands a result back.
#include "App/AppDelegate.h"
#include "App/HomeWindowController.h"
#include "App/Program.h"
#include "Editor/Services/AIEditorService.h"
#include "Editor/Services/SpeechAdapters.h"
#include "Home/CaptureProbe.h"
#include "Model/Session.h"
#include "Platform/Core/MainThread.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace {

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::string work = argc > 1 ? argv[1] : "";
    const std::string folder = argc > 2 ? argv[2] : "";
    const bool closes = !(argc > 3 && std::string(argv[3]) == "keep-window");
    QApplication::setApplicationName("Vantrel");
    QApplication::setOrganizationName("Vantrel");
    // The program itself takes no arguments: those above are this stand-in's.
    int programArgc = 1;
    return vantrel::Program::run(programArgc, argv, [work, folder, closes](vantrel::AppDelegate&) {
        using namespace vantrel;
        if (work == "probe") {
            // Only the capture probe asks this display; the rest of the program uses its own.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(folder));
            env.insert(QStringLiteral("VANTREL_RECORDER"), QStringLiteral("/bin/true"));
            CaptureProbe& probe = CaptureProbe::shared();
            probe.setEnvironment(env);
            // The home window's own question, if it is still out, is the
            // program's display's: the next one is this display's.
            const QString asked = QString::fromStdString(folder);
            QObject::connect(&probe, &CaptureProbe::finished, [&probe, asked] {
                if (probe.result() && probe.result()->error.startsWith(asked)) say("finished");
                else probe.check();
            });
            probe.check();
            QTimer::singleShot(1500, [] {
                say("closing");
                HomeWindowController::shared().window()->close();
            });
            return;
        }
        const auto session = Session::load(folder);
        if (!session) {
            say("no recording at " + folder);
            return;
        }
        auto closing = std::make_shared<std::atomic<bool>>(false);
        auto progress = [closing, closes](const std::string& stage) {
            say("stage: " + stage);
            if (closes && stage == "Listening\u2026" && !closing->exchange(true))
                runOnMainThread([] {
                    say("closing");
                    HomeWindowController::shared().window()->close();
                });
        };
        if (work == "captions") {
            static RecognizedCaptioner captioner;
            captioner.transcribe(session->voiceURL(), session->meta.duration, progress,
                                 [](CaptionService::Result) { say("finished"); });
        } else if (work == "plan") {
            static AIEditorService planner(nullptr);
            planner.plan(*session, EditorSettings{}, planner.defaultOptions(), progress,
                         [](AIEditService::PlanResult) { say("finished"); });
        } else {
            say("no such work: " + work);
        }
    });
}
