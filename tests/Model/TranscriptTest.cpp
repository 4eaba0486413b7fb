/*
 * Checks the word list cached as transcript.json in a recording's folder. Words are saved, loaded
 * and compared, then the file is overwritten with bad content that load must refuse with an error.
 */
#include "Model/Transcript.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace vantrel;
using namespace vantrel::testing;

TEST(Transcript, WordsRoundTripAndBadCachesAreNotTrusted) {
    TempDir folder;
    EXPECT_FALSE(Transcript::load(folder.path()));

    const std::vector<CaptionWord> words{{"Hello,", 0.25, 0.5}, {"world.", 0.5, 1.125}};
    ASSERT_TRUE(Transcript::save(folder.path(), words));
    EXPECT_EQ(Transcript::load(folder.path()), words);
    EXPECT_EQ(Json::parse(readText(folder / "transcript.json"))[0],
              Json::parse(R"({"text":"Hello,","start":0.25,"end":0.5})"));

    // A time that is not finite is not written; the old cache stays.
    std::string error;
    // The failed save must leave the file alone, so the next load still returns the first words.
    EXPECT_FALSE(Transcript::save(folder.path(), {{"x", 0, std::numeric_limits<double>::infinity()}}, &error));
    EXPECT_EQ(Transcript::load(folder.path()), words);

    for (const char* bad : {R"([{"text":"a","start":0}])", R"([{"text":"a","start":0,"end":1e999}])", R"({"text":"a"})",
                            R"([{"text":"a","start":0,"end":1})"}) {
        // The temporary stream closes with the statement, so load sees the full text. One bad word
        // rejects the whole list, as does an object in place of the array or a missing bracket.
        std::ofstream(folder / "transcript.json") << bad;
        EXPECT_FALSE(Transcript::load(folder.path(), &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}
