/*
 * Lends out audio decoders and takes them back, so a file read again need not be opened again. A
 * decoder is moved out of the map while in use, so two readers cannot share one. The mutex guards
 * the map and the counter, not the slow opening itself.
 */
#include "Audio/OpenAudioFiles.h"

#include <utility>

namespace vantrel {

MediaResult<std::unique_ptr<AudioDecoder>> OpenAudioFiles::open(const std::string& path, const AudioFormat& format) {
    {
        std::lock_guard lock(mutex_);
        auto it = kept_.find({path, format.sampleRate, format.channels});
        if (it != kept_.end()) {
            auto decoder = std::move(it->second);
            kept_.erase(it);
            return decoder;
        }
        // Counted before the attempt, so failed openings count too.
        ++opened_;
    }
    return AudioDecoder::open(path, format);
}

void OpenAudioFiles::keep(const std::string& path, std::unique_ptr<AudioDecoder> decoder) {
    if (!decoder || decoder->error()) return;
    std::unique_ptr<AudioDecoder> old;  // let go outside the lock
    // Declared after `old`, so it unlocks first.
    std::lock_guard lock(mutex_);
    auto& slot = kept_[{path, decoder->format().sampleRate, decoder->format().channels}];
    old = std::exchange(slot, std::move(decoder));
}

void OpenAudioFiles::prepare(const std::string& path, const AudioFormat& format) {
    {
        std::lock_guard lock(mutex_);
        if (kept_.count({path, format.sampleRate, format.channels})) return;
    }
    auto decoder = open(path, format);
    if (decoder) keep(path, std::move(decoder.value()));
}

int OpenAudioFiles::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

}  // namespace vantrel
