// Starting an export of the open edit and carrying its progress and result
// back. The exporter works on copies: edits made while it runs reach neither
// the file nor the running export.
#include "Editor/Store/EditorStore.h"
#include "Editor/Store/MainThread.h"
#include "EditorEngine/FrameRenderer.h"
#include "Export/Exporter.h"
#include "Model/Transcript.h"

#include <QtCore/QPointer>

#include <system_error>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec1, ec2;
    const auto ca = fs::weakly_canonical(a, ec1), cb = fs::weakly_canonical(b, ec2);
    if (!ec1 && !ec2 && ca == cb) return true;
    std::error_code ec;
    return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

}  // namespace

std::string EditorStore::suggestedExportName() const {
    const bool gif = settings_.exportFormat == ExportFormat::gif;
    return session_.directory.filename().string() + "-vantrel." + (gif ? "gif" : "mp4");
}

std::optional<std::string> EditorStore::exportRefusal() const {
    if (keepsNothing()) return std::string(nothingToExport);
    return std::nullopt;
}

bool EditorStore::admitExport() {
    if (exporting_) return false;
    const auto refusal = exportRefusal();
    if (!refusal) return true;
    pause();
    // The refusal is this attempt's result: an earlier export's file is no
    // longer what the sheet shows.
    exportWarnings_.clear();
    assign(exportedURL_, std::nullopt, &EditorStore::exportedURLChanged);
    assign(exportError_, *refusal, &EditorStore::exportErrorChanged);
    return false;
}

void EditorStore::exportTo(const fs::path& destination) {
    // The exporter makes a file of any edit, even one that keeps nothing: an
    // edit with nothing to export is refused before it is called.
    if (!admitExport()) return;

    // Writing over the recording's media or documents would destroy what the
    // export reads, or the edit itself.
    const auto& m = session_.meta;
    std::vector<fs::path> own{session_.directory / m.video, session_.directory / VantrelMeta::fileName,
                              session_.directory / EditorSettings::fileName, session_.directory / Transcript::fileName,
                              session_.directory / "ai-edit.json"};
    if (const auto webcam = session_.webcamURL()) own.push_back(*webcam);
    if (m.mic) own.push_back(session_.sideFileURL(*m.mic));
    for (const auto& file : own) {
        if (sameFile(destination, file)) {
            assign(exportError_,
                   std::string("Choose another name: the export can't replace the recording's own files."),
                   &EditorStore::exportErrorChanged);
            // The refusal is this attempt's result: an earlier export's file
            // is no longer what the sheet shows.
            assign(exportedURL_, std::nullopt, &EditorStore::exportedURLChanged);
            return;
        }
    }

    pause();
    flushSave();
    assign(exporting_, true, &EditorStore::exportingChanged);
    assign(exportProgress_, 0.0, &EditorStore::exportProgressChanged);
    exportWarnings_.clear();
    assign(exportError_, std::nullopt, &EditorStore::exportErrorChanged);
    assign(exportedURL_, std::nullopt, &EditorStore::exportedURLChanged);

    auto exporter = std::make_shared<Exporter>(session_.directory / m.video, session_.webcamURL(), session_.micURL(), m,
                                               settings_, clock());
    // The pointer paths as the preview has them now; a computation still
    // running is not waited for.
    exporter->renderer.setSmoothedPath(renderer_->smoothedPath());
    exporter->renderer.setFollowPath(renderer_->followPath());
    exporter_ = exporter;

    QPointer<EditorStore> self(this);
    exporter->run(
        destination,
        [self](double fraction) {
            postToMain([self, fraction] {
                if (self && self->exporting_)
                    self->assign(self->exportProgress_, fraction, &EditorStore::exportProgressChanged);
            });
        },
        [self, destination](std::optional<VantrelError> failure) {
            postToMain([self, destination, failure = std::move(failure)] {
                if (!self) return;
                // The result first: whoever follows `exporting` sees the
                // finished or failed run, never a moment with neither.
                if (self->exporter_) {
                    self->exportWarnings_ = self->exporter_->warnings;
                    // Its thread has only its last references left to drop.
                    self->exporter_->wait();
                }
                self->exporter_.reset();
                if (failure) self->assign(self->exportError_, failure->message(), &EditorStore::exportErrorChanged);
                else self->assign(self->exportedURL_, destination, &EditorStore::exportedURLChanged);
                self->assign(self->exporting_, false, &EditorStore::exportingChanged);
            });
        });
}

void EditorStore::clearExportResult() {
    exportWarnings_.clear();
    assign(exportedURL_, std::nullopt, &EditorStore::exportedURLChanged);
    assign(exportError_, std::nullopt, &EditorStore::exportErrorChanged);
}

}  // namespace vantrel
