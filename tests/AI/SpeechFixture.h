#pragma once
// Spoken fixtures for the speech tests: sentences read by espeak-ng (the same
// samples on every run), trimmed to the voice and joined with digital
// silences of known length by sox, so where speech starts and ends is known
// to the sample.
#include "Support/RunCommand.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vantrel::test {

struct SpokenSentence {
    std::string text;
    double start = 0, end = 0;  // seconds in the joined file
};

struct SpokenFixture {
    std::string path;
    std::vector<SpokenSentence> sentences;
    double duration = 0;
    // A JSGF grammar that accepts the sentences in any order and number.
    std::string grammar() const {
        std::string g = "#JSGF V1.0;\ngrammar fixture;\npublic <all> = <line>+;\n<line> = ";
        for (size_t i = 0; i < sentences.size(); ++i) g += (i ? " | " : "") + sentences[i].text;
        return g + ";\n";
    }
};

inline double soxLength(const std::string& file) {
    std::string out;
    FILE* p = ::popen(("soxi -D '" + file + "'").c_str(), "r");
    char buf[64];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    if (p) ::pclose(p);
    return std::stod(out);
}

// Writes `name` (16 kHz mono WAV) in `dir`: silences[0], sentence 0,
// silences[1], sentence 1, ..., silences[n].
inline SpokenFixture makeSpoken(const TempDir& dir, const std::string& name, const std::vector<std::string>& texts,
                                const std::vector<double>& silences) {
    SpokenFixture f;
    f.path = dir.file(name);
    std::string join = "sox -D";
    double t = 0;
    for (size_t i = 0; i <= texts.size(); ++i) {
        const std::string quiet = dir.file(name + ".q" + std::to_string(i) + ".wav");
        run("sox -D -n -r 16000 -c 1 -b 16 '" + quiet + "' trim 0 " + std::to_string(silences[i]));
        join += " '" + quiet + "'";
        t += soxLength(quiet);
        if (i == texts.size()) break;
        const std::string raw = dir.file(name + ".v" + std::to_string(i) + ".raw.wav");
        const std::string voice = dir.file(name + ".v" + std::to_string(i) + ".wav");
        run("espeak-ng -v en-us -s 150 -w '" + raw + "' '" + texts[i] + "'");
        // Down to 16 kHz mono without dither, then the voice's own leading and
        // trailing silence trimmed off.
        run("sox -D '" + raw + "' -r 16000 -c 1 -b 16 '" + voice +
            "' silence 1 0.01 0.3% reverse silence 1 0.01 0.3% reverse");
        const double length = soxLength(voice);
        f.sentences.push_back({texts[i], t, t + length});
        t += length;
        join += " '" + voice + "'";
    }
    run(join + " '" + f.path + "'");
    f.duration = t;
    return f;
}

}  // namespace vantrel::test
