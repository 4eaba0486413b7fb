#pragma once
// The web service's side of an AI edit: the four job steps (start, listen,
// watch, plan) as the AI edit pipeline calls them, blocking, from its worker
// thread, over the account and the request layer that live on the account's
// thread.
//
// Each request is handed to the account's thread and awaited with a bound
// (the step's time limit plus a margin for a token refresh), so a worker is
// never left waiting on a request that was lost. Called on the account's own
// thread, a step turns that thread's event loop while it waits instead of
// blocking it. cancel() ends every wait at once and fails every later step.
#include "AI/AIEditCloud.h"
#include "Cloud/CloudEditor.h"

#include <QtCore/QPointer>

#include <atomic>
#include <memory>

namespace vantrel {

class VantrelAccount;

class CloudAIEdit : public AIEditCloud {
public:
    static constexpr double stepTimeout = 300;
    // Added to a step's time limit for the token it may have to refresh first.
    static constexpr double waitMargin = 60;
    static constexpr const char* stoppedMessage = "AI Edit was stopped.";

    // `account` must outlive no one: once it is gone, steps fail as unreachable.
    explicit CloudAIEdit(VantrelAccount& account);
    ~CloudAIEdit() override;

    void cancel();
    bool cancelled() const { return stop_->load(); }

    bool signedIn() override;
    Job start(double duration, const std::filesystem::path& voice) override;
    std::vector<HeardLine> listen(const Job& job, const std::filesystem::path& voice, double duration,
                                  const std::optional<AudioLevels>& levels, const Progress& progress) override;
    std::vector<Json> watch(const Job& job, const Session& session, const std::optional<ScreenMotion>& motion,
                            const Progress& progress) override;
    ServerPlan plan(const Job& job, const Json& body) override;

    // The duration a recording's metadata gives, checked against its media's
    // own: false when it is not a positive finite number or lies far from it.
    static bool durationMatches(double metaDuration, double mediaDuration);

    // At most this many bytes of screen moments (as JSON text) are kept from
    // all watch answers together; later ones are dropped.
    static constexpr size_t maxMomentBytes = 1 << 20;

    struct Waits;

private:
    using OnAccountThread = std::function<void(VantrelAccount&, const CloudEditor::Result&)>;
    // Sends one step and waits for its answer; throws CloudEditor::Error.
    Json request(const std::string& path, const Json& body, const OnAccountThread& then = {});

    QPointer<VantrelAccount> account_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::shared_ptr<Waits> waits_;
};

}  // namespace vantrel
