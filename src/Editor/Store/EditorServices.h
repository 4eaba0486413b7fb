#pragma once
// What an editor store is given when it opens: the scheduler its timers run
// on, the settings store of saved looks, and the engines behind playback and
// speech. Every member may be left empty; the store then uses the
// application's scheduler and settings, a player without pictures, silent
// preview audio, and reports speech and the AI edit as unavailable.
#include "Editor/Store/AIEditService.h"
#include "Editor/Playback/PreviewAudio.h"
#include "Editor/Playback/PreviewPlayer.h"
#include "Editor/Store/SpeechServices.h"
#include "Model/Session.h"
#include "Platform/Core/Scheduler.h"

#include <functional>
#include <memory>

namespace vantrel {

class SettingsStore;

struct EditorServices {
    Scheduler* scheduler = nullptr;
    SettingsStore* settingsStore = nullptr;
    std::function<std::unique_ptr<PreviewPlayer>(const Session&, Scheduler&)> makePlayer;
    std::function<std::unique_ptr<PreviewAudio>(Scheduler&)> makePreviewAudio;
    std::shared_ptr<WordTimings> wordTimings;
    std::shared_ptr<CaptionService> captioner;
    std::shared_ptr<AIEditService> aiEditor;
    std::shared_ptr<AccountService> account;
};

}  // namespace vantrel
