/*
 * Splits five timed phrases into caption words, prints those words into the JSON text of a plan,
 * and parses that text back into an edit plan. The words feed the plan text and the plan text
 * feeds the build, so one phrase table sets the time of each word. The cuts, overlays, zooms and
 * chapters are literals that fit this table by seconds or by word index, so a changed phrase means
 * changing them too. Results are built afresh on each call.
 */
#include "AI/AIEditor.h"
#include "AI/ServerPlan.h"
#include "Platform/Base/NumberFormat.h"
#include "Snapshot/AISnapshots.h"

#include <sstream>

namespace vantrel::AISnapshots {

std::vector<CaptionWord> scriptedWords() {
    struct Phrase {
        double start;
        const char* text;
    };
    static constexpr Phrase phrases[] = {
        {0.3, "So um today I'm going to"},
        {2.4, "So today I'm going to show you how to deploy your app."},
        {5.9, "First pick main, then hit deploy."},
        {7.9, "That's 40% faster."},
        {9.6, "Type the commit message and check the logs."},
    };
    std::vector<CaptionWord> words;
    for (const Phrase& p : phrases) {
        std::istringstream in(p.text);
        std::string word;
        int j = 0;
        while (in >> word) {
            // Words start 0.25 s apart and last 0.22 s, which leaves 0.03 s between neighbours.
            // Word 3 of the phrase at 2.4 runs from 3.15 to 3.37.
            const double start = (j * 0.25) + p.start;
            words.push_back({word, start, start + 0.22});
            ++j;
        }
    }
    return words;
}

// Word texts go into the JSON unescaped, so a phrase must not hold a double quote or a backslash.
// Token indexes in the cuts count from 0 and include both ends: 0 to 5 is the whole first phrase,
// and its cut ends at 2.4, where word 6 starts.
std::string cannedPlan() {
    const auto n = [](double v) { return formatShortest(v); };
    std::string tokens;
    for (const CaptionWord& w : scriptedWords()) {
        if (!tokens.empty()) tokens += ",";
        tokens += "{\"text\":\"" + w.text + "\",\"start\":" + n(w.start) + ",\"end\":" + n(w.end) + "}";
    }
    return std::string("{") +                //
           "\"tokens\":[" + tokens + "]," +  //
           R"("cuts":[)"
           R"({"start":0.3,"end":2.4,"reason":"retake","note":"False start, said again right after.","sure":true,"fromToken":0,"toToken":5},)"
           R"({"start":7.9,"end":8.15,"reason":"tighten","note":"Might be a stumble.","sure":false,"fromToken":24,"toToken":24}],)"
           R"("overlays":[)"
           R"({"tool":"lowerThird","start":2.25,"end":4.62,"title":"Deploy in 3 steps","value":"Vantrel tutorial","items":[],"itemTimes":[],"target":null,"position":"auto"},)"
           R"({"tool":"checklist","start":5.75,"end":11.9,"title":"Ship it","value":"","items":["Pick main","Hit deploy","Check the logs"],"itemTimes":[6.15,6.9,11.0],"target":null,"position":"auto"},)"
           R"({"tool":"callout","start":6.5,"end":9.0,"title":"","value":"","items":[],"itemTimes":[],"target":{"x":0.7,"y":0.1,"w":0.2,"h":0.1,"label":"Deploy"},"position":"auto"},)"
           R"({"tool":"notATool","start":1,"end":3,"title":"","value":"","items":[],"itemTimes":[],"target":null,"position":"auto"}],)"
           R"("zooms":[)"
           R"({"start":6.6,"end":9.5,"amount":1.45,"x":0.8,"y":0.15,"why":"The Deploy button"},)"
           R"({"start":9.8,"end":11.9,"amount":1.9,"x":-1,"y":-1,"why":"Typing"}],)"
           R"("chapters":[{"time":0,"title":"Intro"},{"time":5.9,"title":"Deploy steps"}],)"
           R"("title":"Deploy your app in three steps",)"
           R"("summary":"Cut a false start.",)"
           R"("description":"How to deploy your app in three steps.",)"
           R"("tags":["deploy","tutorial"],)"
           R"("review":["Kept the lead-in to the first step."]})";
}

AIEditPlan cannedBuild(const VantrelMeta& meta, const EditorSettings& settings, const AIEditOptions& options) {
    const ServerPlan plan = Json::parse(cannedPlan()).get<ServerPlan>();
    return AIEditor::build(plan, EditMode::balanced, std::nullopt, std::nullopt, meta, settings, options);
}

AIEditOptions defaultOptions() { return AIEditOptions{}; }

AIEditOptions quickCleanOptions() {
    AIEditOptions o;
    o.useModel = false;
    return o;
}

// applyCanned builds the plan with these options and hands the same ones to the store.
AIEditOptions cannedOptions() {
    AIEditOptions o;
    o.removeSilences = false;
    return o;
}

AIEditOptions undoOptions() {
    AIEditOptions o;
    o.captions = false;
    return o;
}

}  // namespace vantrel::AISnapshots
