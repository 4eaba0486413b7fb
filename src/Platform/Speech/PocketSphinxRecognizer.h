#pragma once
// Speech recognition with PocketSphinx and Debian's US English model. Free
// recognition uses the model's language model; a JSGF grammar restricts it to
// known sentences (exact and repeatable, which tests rely on).
#include "Platform/Speech/SpeechRecognizer.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

class PocketSphinxRecognizer : public SpeechRecognizer {
public:
    struct Options {
        // Holds the acoustic model folder "en-us", the language model
        // "en-us.lm.bin" and the dictionary "cmudict-en-us.dict".
        std::filesystem::path modelDir = defaultModelDir();
        // JSGF grammar text; empty means free recognition with the language model.
        std::string grammar;
    };

    static std::filesystem::path defaultModelDir();

    // Throws SpeechError (unavailable) when the model is missing or does not load.
    explicit PocketSphinxRecognizer(const Options& options);
    ~PocketSphinxRecognizer() override;

    std::vector<RecognizedWord> recognize(const int16_t* samples, size_t count) override;

    // A factory that makes recognisers with these options.
    static SpeechRecognizerFactory factory(Options options);
    static SpeechRecognizerFactory factory();

    // The plain word of one segment of a hypothesis: nothing for the engine's
    // own markers ("<s>", "</s>", "<sil>", "[NOISE]", "[SPEECH]", "(NULL)"),
    // otherwise the word without its pronunciation variant ("the(2)" → "the").
    static std::optional<std::string> plainWord(std::string_view segment);

private:
    struct Decoder;
    std::unique_ptr<Decoder> d_;
};

}  // namespace vantrel
