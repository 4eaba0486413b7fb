#pragma once
// The editor's AI edit interface over the AI edit subsystem: options and
// reports travel as their JSON, planning runs the whole pipeline on the
// shared thread pool, with the web service when one is given.
#include "Editor/Store/AIEditService.h"

#include <memory>

namespace vantrel {

class AIEditCloud;

class AIEditorService : public AIEditService {
public:
    // `cloud` may be empty: every edit is then planned on this computer.
    explicit AIEditorService(std::shared_ptr<AIEditCloud> cloud = {});

    Json defaultOptions() const override;
    bool readsAsOptions(const Json& options) const override;
    void plan(const Session& session, const EditorSettings& settings, const Json& options,
              std::function<void(const std::string& stage)> progress,
              std::function<void(PlanResult)> completion) override;
    Plan emptyPlan() const override;
    Json apply(const Plan& plan, const Json& options, EditorSettings& settings, const std::optional<Json>& previous,
               double duration) override;
    void setCut(const Json& cut, bool restored, EditorSettings& settings, Json& report) override;
    std::string youtubeText(const Json& report, const EditorSettings& settings, double duration) const override;
    std::optional<Json> loadReport(const std::filesystem::path& folder) const override;
    std::optional<std::string> saveReport(const Json& report, const std::filesystem::path& folder) const override;

private:
    std::shared_ptr<AIEditCloud> cloud_;
};

}  // namespace vantrel
