#pragma once
// The AI edit as the editor sees it. Planning, applying a plan to the edit,
// the report and the options belong to the AI edit subsystem; the editor keeps
// the options and the report as the JSON objects that subsystem stores them
// as ("aiEditOptions" in the settings, "ai-edit.json" in the recording
// folder), hands them back unread, and keeps the undo history and the files.
//
// Callbacks may come from any thread.
#include "Model/EditorSettings.h"
#include "Model/Session.h"
#include "Platform/Base/VantrelError.h"

#include <any>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace vantrel {

class AIEditService {
public:
    // A finished plan, handed back to `apply` as it came.
    using Plan = std::any;
    struct Failure {
        VantrelError error;
        bool outOfCredits = false;  // the web service had no credits left for this edit
    };
    using PlanResult = std::variant<Plan, Failure>;

    virtual ~AIEditService() = default;

    // The options a user starts with, and whether stored ones read completely.
    virtual Json defaultOptions() const = 0;
    virtual bool readsAsOptions(const Json& options) const = 0;

    virtual void plan(const Session& session, const EditorSettings& settings, const Json& options,
                      std::function<void(const std::string& stage)> progress,
                      std::function<void(PlanResult)> completion) = 0;
    // A plan with nothing in it: applying it takes the previous AI edit out.
    virtual Plan emptyPlan() const = 0;
    // Takes the previous report's edit out of `settings` and puts the plan's
    // in; returns the new report.
    virtual Json apply(const Plan& plan, const Json& options, EditorSettings& settings,
                       const std::optional<Json>& previous, double duration) = 0;
    // Restores one cut of the report (or cuts it again) in both.
    virtual void setCut(const Json& cut, bool restored, EditorSettings& settings, Json& report) = 0;
    virtual std::string youtubeText(const Json& report, const EditorSettings& settings, double duration) const = 0;

    // "ai-edit.json" of a recording folder: nothing when missing or unreadable.
    virtual std::optional<Json> loadReport(const std::filesystem::path& folder) const = 0;
    // Writes it; the reason when it could not be written (the earlier file
    // then stays as it was). Never throws.
    virtual std::optional<std::string> saveReport(const Json& report, const std::filesystem::path& folder) const = 0;
};

// The signed-in account, for the fresh balance after an out-of-credits failure.
class AccountService {
public:
    virtual ~AccountService() = default;
    virtual void refreshCredits(std::function<void()> done) = 0;
};

}  // namespace vantrel
