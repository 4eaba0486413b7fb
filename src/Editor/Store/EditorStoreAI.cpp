// The AI edit of the open recording: running the planner, applying its plan
// as one undo step, single cuts of the report, taking the whole AI edit back,
// and the options the user picked.
#include "Editor/Store/EditorStore.h"
#include "Editor/Store/MainThread.h"
#include "Platform/Core/SettingsStore.h"

#include <QtCore/QPointer>

#include <system_error>

namespace vantrel {

Json EditorStore::loadAIOptions(SettingsStore& store, const AIEditService& service) {
    if (auto data = store.data(aiOptionsKey)) {
        const Json stored = Json::parse(data->toStdString(), nullptr, false);
        // Options that do not read completely are not merged: the defaults hold.
        if (!stored.is_discarded() && service.readsAsOptions(stored)) return stored;
    }
    return service.defaultOptions();
}

void EditorStore::saveAIOptions(const Json& options, SettingsStore& store) {
    store.setValue(aiOptionsKey, QByteArray::fromStdString(options.dump()));
}

void EditorStore::setAIOptions(Json options) {
    saveAIOptions(options, services_.settingsStore ? *services_.settingsStore : SettingsStore::shared());
    assign(aiOptions_, std::move(options), &EditorStore::aiOptionsChanged);
}

void EditorStore::dismissAIError() { assign(aiError_, std::nullopt, &EditorStore::aiErrorChanged); }

void EditorStore::runAIEdit() {
    if (aiRunning_) return;
    assign(aiRunning_, true, &EditorStore::aiRunningChanged);
    assign(aiError_, std::nullopt, &EditorStore::aiErrorChanged);
    assign(aiStage_, std::string("Starting\u2026"), &EditorStore::aiStageChanged);
    pause();

    auto finish = [this](std::optional<std::string> error) {
        if (error) assign(aiError_, std::move(error), &EditorStore::aiErrorChanged);
        assign(aiStage_, std::string(), &EditorStore::aiStageChanged);
        assign(aiRunning_, false, &EditorStore::aiRunningChanged);
    };
    if (!services_.aiEditor) {
        finish(std::string("AI Edit isn't available right now."));
        return;
    }
    // The run works on copies taken now; edits made while it plans stay, and
    // the plan is applied on top of them.
    const Json options = aiOptions_;
    const std::optional<Json> previous = aiReport_;
    QPointer<EditorStore> self(this);
    services_.aiEditor->plan(
        session_, settings_, options,
        [self](const std::string& stage) {
            postToMain([self, stage] {
                if (self && self->aiRunning_) self->assign(self->aiStage_, stage, &EditorStore::aiStageChanged);
            });
        },
        [self, finish, options, previous](AIEditService::PlanResult result) {
            postToMain([self, finish, options, previous, result = std::move(result)] {
                if (!self) return;
                if (auto* plan = std::get_if<AIEditService::Plan>(&result)) {
                    self->applyAIPlan(*plan, options, previous);
                    self->seek(self->settings_.trimStart);
                    finish(std::nullopt);
                    return;
                }
                const auto& failure = std::get<AIEditService::Failure>(result);
                if (failure.outOfCredits && self->services_.account) {
                    // The panel shows the fresh balance beside the message
                    // before the run counts as over.
                    self->assign(self->aiError_, failure.error.message(), &EditorStore::aiErrorChanged);
                    self->services_.account->refreshCredits([self, finish, message = failure.error.message()] {
                        postToMain([self, finish, message] {
                            if (self) finish(message);
                        });
                    });
                    return;
                }
                finish(failure.error.message());
            });
        });
}

void EditorStore::applyAIPlan(const AIEditService::Plan& plan, const Json& options,
                              const std::optional<Json>& previous) {
    if (!services_.aiEditor) return;
    EditorSettings copy = settings_;
    Json report = services_.aiEditor->apply(plan, options, copy, previous, duration());
    commit(std::move(copy));
    saveAIReport(report);
    assign(aiReport_, std::move(report), &EditorStore::aiReportChanged);
}

// The edit stays applied (and is saved with the project) when its report
// cannot be written; the user is told that the report was not kept.
void EditorStore::saveAIReport(const Json& report) {
    if (auto failure = services_.aiEditor->saveReport(report, session_.directory))
        assign(aiError_,
               std::optional<std::string>("The AI edit was applied, but its report could not be saved (" + *failure +
                                          ")."),
               &EditorStore::aiErrorChanged);
}

void EditorStore::setAICut(const Json& cut, bool restored) {
    if (!aiReport_ || !services_.aiEditor) return;
    EditorSettings copy = settings_;
    Json report = *aiReport_;
    services_.aiEditor->setCut(cut, restored, copy, report);
    commit(std::move(copy));
    saveAIReport(report);
    assign(aiReport_, std::move(report), &EditorStore::aiReportChanged);
}

void EditorStore::clearAIEdit() {
    if (!aiReport_ || !services_.aiEditor) return;
    // Applying an empty plan over the current report takes its cuts, cut
    // points and AI-made items out and adds nothing; captions stay.
    Json options = services_.aiEditor->defaultOptions();
    options["captions"] = false;
    EditorSettings copy = settings_;
    services_.aiEditor->apply(services_.aiEditor->emptyPlan(), options, copy, aiReport_, duration());
    commit(std::move(copy));
    std::error_code ec;
    std::filesystem::remove(session_.directory / aiReportFileName, ec);
    assign(aiReport_, std::nullopt, &EditorStore::aiReportChanged);
}

std::string EditorStore::youtubeText() const {
    if (!aiReport_ || !services_.aiEditor) return {};
    return services_.aiEditor->youtubeText(*aiReport_, settings_, duration());
}

}  // namespace vantrel
