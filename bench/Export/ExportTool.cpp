// Runs one export of a recording folder from the command line, for the export
// benchmark: export_tool FOLDER OUTPUT [--gif] [--resolution 720p|1080p|1440p|4k]
// The folder's "project.json" gives the edit (the defaults when it is missing).
// Prints the wall time and the process's peak memory; exit code 0 on success.
#include "Export/Exporter.h"
#include "Model/EditorSettings.h"
#include "Model/Session.h"

#include <QGuiApplication>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    using namespace vantrel;
    if (argc == 2 && std::string(argv[1]) == "--preset") {
        std::printf("%s\n", Exporter::x264Preset());  // for the reference command lines
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: export_tool FOLDER OUTPUT [--gif] [--resolution 720p|1080p|1440p|4k]\n");
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qargc = 1;
    QGuiApplication app(qargc, argv);  // the watermark's font lookup needs it

    auto session = Session::load(argv[1]);
    if (!session) {
        std::fprintf(stderr, "export_tool: %s is no recording folder\n", argv[1]);
        return 2;
    }
    EditorSettings settings = EditorSettings::load(session->directory).settings;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--gif") settings.exportFormat = ExportFormat::gif;
        else if (a == "--resolution" && i + 1 < argc) {
            const std::string r = argv[++i];
            settings.exportResolution = r == "720p"    ? ExportResolution::p720
                                        : r == "1440p" ? ExportResolution::p1440
                                        : r == "4k"    ? ExportResolution::p4k
                                                       : ExportResolution::p1080;
        }
    }
    auto exporter = Exporter::make(*session, settings);
    const auto t0 = std::chrono::steady_clock::now();
    auto error = exporter->runHere(argv[2], {});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    if (error) {
        std::fprintf(stderr, "export_tool: error %d: %s\n", error->code(), error->message().c_str());
        return 1;
    }
    std::printf("export_s=%.3f peak_rss_mb=%.1f\n", seconds, ru.ru_maxrss / 1024.0);
    return 0;
}
