/*
 * Translates between the editor's JSON and the typed options, plans and reports of AIEditor. plan
 * runs on the pool and delivers its result through a callback, while the other calls finish on the
 * caller's thread. A plan travels as an opaque value that apply turns into changed settings and a
 * report, which setCut, youtubeText and saveReport later read back. Unreadable JSON leads to
 * defaults, an empty result or no change, not to an exception.
 */
#include "Editor/Services/AIEditorService.h"

#include "AI/AIEditor.h"
#include "Cloud/CloudEditor.h"
#include "Platform/Base/Quitting.h"

#include <QtCore/QThreadPool>

namespace vantrel {

namespace {

constexpr int kCloudErrorCode = 0;

// One unreadable field discards the whole set, and the defaults are used for everything.
AIEditOptions optionsFrom(const Json& j) {
    try {
        return j.get<AIEditOptions>();
    } catch (const std::exception&) {
        return AIEditOptions{};
    }
}

// A missing report and an unreadable one look the same to the callers.
std::optional<AIEditReport> reportFrom(const std::optional<Json>& j) {
    if (!j) return std::nullopt;
    try {
        return j->get<AIEditReport>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

AIEditorService::AIEditorService(std::shared_ptr<AIEditCloud> cloud) : cloud_(std::move(cloud)) {}

Json AIEditorService::defaultOptions() const { return Json(AIEditOptions{}); }

// Lets a caller find out about unreadable options, which optionsFrom silently replaces with
// defaults.
bool AIEditorService::readsAsOptions(const Json& options) const {
    try {
        (void)options.get<AIEditOptions>();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void AIEditorService::plan(const Session& session, const EditorSettings& settings, const Json& options,
                           std::function<void(const std::string&)> progress,
                           std::function<void(PlanResult)> completion) {
    // The job outlives this call, so it captures copies; its share of the cloud object keeps that
    // alive even if the service goes first. completion runs on the pool's thread, so a receiver
    // tied to another thread must pass the result on itself.
    QThreadPool::globalInstance()->start(
        [cloud = cloud_, session, settings, options = optionsFrom(options), progress, completion] {
            PlanResult result = Failure{VantrelError(kCloudErrorCode, "AI Edit failed. Try again."), false};
            try {
                result = Plan(AIEditor::plan(session, settings, options, progress, {cloud.get(), {}}));
            } catch (const CloudEditor::Error& e) {
                // Kept apart from other failures so the receiver can tell that credits ran out.
                // Handlers are tried in order, so the specific errors must stay above
                // std::exception.
                const bool outOfCredits = e.failure.kind == CloudEditor::Failure::Kind::noCredits;
                result = Failure{VantrelError(kCloudErrorCode, e.what()), outOfCredits};
            } catch (const VantrelError& e) {
                result = Failure{e, false};
            } catch (const std::exception& e) {
                result = Failure{VantrelError(Captioner::errorCode, e.what()), false};
            }
            // At quit nobody is left to hear it.
            if (!Quitting::requested()) completion(std::move(result));
        });
}

AIEditService::Plan AIEditorService::emptyPlan() const { return Plan(AIEditor::emptyPlan()); }

Json AIEditorService::apply(const Plan& plan, const Json& options, EditorSettings& settings,
                            const std::optional<Json>& previous, double duration) {
    // The pointer form of any_cast gives null instead of throwing, so a plan that is empty or
    // holds another type is applied as the empty plan.
    const auto* p = std::any_cast<AIEditPlan>(&plan);
    const AIEditPlan none = AIEditor::emptyPlan();
    return Json(AIEditor::apply(p ? *p : none, optionsFrom(options), settings, reportFrom(previous), duration));
}

void AIEditorService::setCut(const Json& cut, bool restored, EditorSettings& settings, Json& report) {
    auto r = reportFrom(report);
    if (!r) return;
    try {
        // An unreadable cut throws before AIEditor::setCut is entered, leaving the settings
        // untouched. The caller's report is replaced only after the call has succeeded.
        AIEditor::setCut(cut.get<CutRange>(), restored, settings, *r);
    } catch (const std::exception&) {
        return;
    }
    report = Json(*r);
}

std::string AIEditorService::youtubeText(const Json& report, const EditorSettings& settings, double duration) const {
    const auto r = reportFrom(report);
    return r ? AIEditor::youtubeText(*r, settings, duration) : std::string();
}

std::optional<Json> AIEditorService::loadReport(const std::filesystem::path& folder) const {
    auto r = AIEditReport::load(folder);
    if (!r) return std::nullopt;
    return Json(*r);
}

// An empty optional means the report was saved; a string holds the reason it was not.
std::optional<std::string> AIEditorService::saveReport(const Json& report, const std::filesystem::path& folder) const {
    const auto r = reportFrom(report);
    if (!r) return std::string("the report does not read as an AI edit report");
    try {
        r->save(folder);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

}  // namespace vantrel
