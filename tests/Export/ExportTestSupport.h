#pragma once
// The export tests' recording: a 640 x 360, 60 fps, 4 s screen video whose
// frames show their own index as a barcode, with a tone in its first half and
// silence after; a webcam movie with one colour per second; a microphone file
// with tone bursts; and its metadata document. Made once per test program.
#include "Support/BarcodeMovie.h"
#include "Support/RunCommand.h"
#include "Support/TempDir.h"

#include "Export/Exporter.h"
#include "Model/Session.h"

#include <nlohmann/json.hpp>

#include <QColor>

#include <array>
#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace vantrel::test {

inline constexpr int kFrames = 240;
inline constexpr std::array<QRgb, 4> kWebcamColours = {0xffdd2222, 0xff22bb22, 0xff2233dd, 0xffdddd22};

// The recording folder, made on first use.
const fs::path& recordingFolder();

// Runs an export to `to` through run(), waits for its completion and keeps
// every progress value.
struct ExportOutcome {
    std::optional<VantrelError> error;
    std::vector<double> progress;
    int completions = 0;
};
ExportOutcome runExport(const std::shared_ptr<Exporter>& exporter, const fs::path& to,
                        std::function<void(Exporter&, double)> onProgress = {});

// ffprobe's JSON report of streams, packets (when asked) and format.
nlohmann::json probe(const fs::path& file, bool packets = false);

// Names in a folder that start with the export's temporary prefix.
std::vector<std::string> partialFiles(const fs::path& folder);

std::string readAll(const fs::path& file);

}  // namespace vantrel::test
