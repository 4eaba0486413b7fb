#include "Platform/Speech/PocketSphinxRecognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/err.h>
#include <sphinxbase/feat.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace vantrel {

namespace {

// Model loading touches the library's process-wide settings (its log stream,
// its argument tables), so decoders are made and freed one at a time; the
// decoders themselves then run independently.
std::mutex& libraryLock() {
    static std::mutex m;
    return m;
}

void quietLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* debug = std::getenv("VANTREL_SPEECH_DEBUG");
        if (!debug || !*debug) err_set_logfp(nullptr);
    });
}

}  // namespace

struct PocketSphinxRecognizer::Decoder {
    ps_decoder_t* ps = nullptr;
    double framesPerSecond = 100;
    // The engine's running estimate of the voice's average spectrum as the
    // model loaded it. It carries over from one utterance to the next, so each
    // utterance starts again from here: what a piece is heard as then never
    // depends on which pieces the same decoder happened to hear before it.
    std::vector<mfcc_t> initialMean;
    cmn_t* cmn() const {
        feat_t* feat = ps_get_feat(ps);
        return feat ? feat->cmn_struct : nullptr;
    }
    ~Decoder() {
        std::lock_guard lock(libraryLock());
        if (ps) ps_free(ps);
    }
};

std::filesystem::path PocketSphinxRecognizer::defaultModelDir() { return "/usr/share/pocketsphinx/model/en-us"; }

std::optional<std::string> PocketSphinxRecognizer::plainWord(std::string_view w) {
    if (w.empty() || w.front() == '<' || w.front() == '[' || w == "(NULL)") return std::nullopt;
    // A pronunciation variant: "word(2)".
    if (w.back() == ')') {
        auto open = w.rfind('(');
        if (open != std::string_view::npos && open > 0) w = w.substr(0, open);
    }
    if (w.empty()) return std::nullopt;
    return std::string(w);
}

PocketSphinxRecognizer::PocketSphinxRecognizer(const Options& options) : d_(std::make_unique<Decoder>()) {
    namespace fs = std::filesystem;
    const fs::path hmm = options.modelDir / "en-us";
    const fs::path lm = options.modelDir / "en-us.lm.bin";
    const fs::path dict = options.modelDir / "cmudict-en-us.dict";
    std::error_code ec;
    if (!fs::is_directory(hmm, ec) || !fs::is_regular_file(dict, ec) ||
        (options.grammar.empty() && !fs::is_regular_file(lm, ec)))
        throw SpeechError(SpeechError::Kind::unavailable, "No speech model in " + options.modelDir.string());

    quietLibrary();
    std::lock_guard lock(libraryLock());
    // Each call hears one utterance whose silence around it was already cut.
    // The engine's own silence detector and noise tracker would carry state
    // from one call to the next, so what a piece is heard as would depend on
    // which pieces the same decoder heard before: both are off.
    cmd_ln_t* config = options.grammar.empty()
                           ? cmd_ln_init(nullptr, ps_args(), TRUE, "-remove_silence", "no", "-remove_noise", "no",
                                         "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict", dict.c_str(), nullptr)
                           : cmd_ln_init(nullptr, ps_args(), TRUE, "-remove_silence", "no", "-remove_noise", "no",
                                         "-hmm", hmm.c_str(), "-dict", dict.c_str(), nullptr);
    if (!config) throw SpeechError(SpeechError::Kind::unavailable, "The speech engine's settings were refused");
    d_->ps = ps_init(config);
    // The decoder holds its own reference to the settings.
    cmd_ln_free_r(config);
    if (!d_->ps) throw SpeechError(SpeechError::Kind::unavailable, "The speech model does not load");
    if (cmn_t* cmn = d_->cmn(); cmn && cmn->veclen > 0) {
        d_->initialMean.resize(size_t(cmn->veclen));
        cmn_live_get(cmn, d_->initialMean.data());
    }
    const long frate = cmd_ln_int_r(ps_get_config(d_->ps), "-frate");
    if (frate > 0) d_->framesPerSecond = double(frate);
    if (!options.grammar.empty()) {
        if (ps_set_jsgf_string(d_->ps, "grammar", options.grammar.c_str()) < 0 || ps_set_search(d_->ps, "grammar") < 0)
            throw SpeechError(SpeechError::Kind::unavailable, "The speech grammar does not load");
    }
}

PocketSphinxRecognizer::~PocketSphinxRecognizer() = default;

std::vector<RecognizedWord> PocketSphinxRecognizer::recognize(const int16_t* samples, size_t count) {
    ps_decoder_t* ps = d_->ps;
    // Stretches of exact digital silence (system audio with nothing playing,
    // synthesised voices) make the engine's search fail outright: its energy
    // features have no floor there. A least-significant bit of noise, the same
    // on every run, gives them one without changing anything audible.
    std::vector<int16_t> dithered(samples, samples + count);
    uint32_t seed = 0x9E3779B9u;
    for (int16_t& v : dithered) {
        seed = seed * 1664525u + 1013904223u;
        const int noise = int(seed >> 30) - 1;  // -1, 0, 1 or 2
        v = int16_t(std::clamp(int(v) + std::min(noise, 1), -32768, 32767));
    }
    samples = dithered.data();
    if (cmn_t* cmn = d_->cmn(); cmn && !d_->initialMean.empty()) cmn_live_set(cmn, d_->initialMean.data());
    if (ps_start_utt(ps) < 0) throw SpeechError(SpeechError::Kind::failed, "The speech engine did not start");
    // Whole utterance at once: the engine then searches it in one piece.
    if (count > 0 && ps_process_raw(ps, samples, count, FALSE, TRUE) < 0) {
        ps_end_utt(ps);
        throw SpeechError(SpeechError::Kind::failed, "The speech engine could not process the audio");
    }
    if (ps_end_utt(ps) < 0) throw SpeechError(SpeechError::Kind::failed, "The speech engine did not finish");

    std::vector<RecognizedWord> words;
    for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
        const char* raw = ps_seg_word(seg);
        auto word = plainWord(raw ? std::string_view(raw) : std::string_view());
        if (!word) continue;
        int first = 0, last = 0;
        ps_seg_frames(seg, &first, &last);
        // Frames are 10 ms steps; the last frame is part of the word.
        words.push_back({std::move(*word), first / d_->framesPerSecond, (last + 1) / d_->framesPerSecond});
    }
    return words;
}

SpeechRecognizerFactory PocketSphinxRecognizer::factory(Options options) {
    return [options = std::move(options)]() -> std::unique_ptr<SpeechRecognizer> {
        return std::make_unique<PocketSphinxRecognizer>(options);
    };
}

SpeechRecognizerFactory PocketSphinxRecognizer::factory() { return factory(Options{}); }

}  // namespace vantrel
