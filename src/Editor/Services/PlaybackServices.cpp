#include "Editor/Services/PlaybackServices.h"

#include "Editor/Playback/MixedPreviewAudio.h"
#include "Editor/Playback/MoviePlayer.h"
#include "Editor/Playback/PreviewMixer.h"
#include "Platform/Audio/AudioOutput.h"

namespace vantrel {

void usePlayback(EditorServices& services, std::function<std::unique_ptr<AudioOutput>(Scheduler&)> makeOutput) {
    if (!makeOutput) makeOutput = [](Scheduler& s) { return AudioOutput::open(s); };
    // The store asks for its preview audio first and its player second; the
    // mixer made for the one is handed to the other.
    auto pending = std::make_shared<std::shared_ptr<PreviewMixer>>();
    auto mixerFor = [pending, makeOutput](Scheduler& scheduler) {
        std::shared_ptr<PreviewMixer> mixer = std::exchange(*pending, nullptr);
        if (!mixer) {
            mixer = std::make_shared<PreviewMixer>(scheduler, makeOutput(scheduler));
            *pending = mixer;
        }
        return mixer;
    };
    services.makePreviewAudio = [mixerFor](Scheduler& scheduler) -> std::unique_ptr<PreviewAudio> {
        return std::make_unique<MixedPreviewAudio>(mixerFor(scheduler));
    };
    services.makePlayer = [mixerFor](const Session& session, Scheduler& scheduler) -> std::unique_ptr<PreviewPlayer> {
        return std::make_unique<MoviePlayer>(session, mixerFor(scheduler));
    };
}

}  // namespace vantrel
