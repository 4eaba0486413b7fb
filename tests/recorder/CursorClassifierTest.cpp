// Cursor words by name and by picture against the installed cursor theme.
#include "recorder/CursorClassifier.h"
#include "recorder/InputSide.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(CursorClassifier, NamesOfTheStandardThemes) {
    struct Case {
        const char* name;
        const char* word;
    } cases[] = {
        {"left_ptr", "arrow"},
        {"default", "arrow"},
        {"xterm", "text"},
        {"text", "text"},
        {"hand2", "pointer"},
        {"pointer", "pointer"},
        {"grab", "grab"},
        {"openhand", "grab"},
        {"grabbing", "grabbing"},
        {"closedhand", "grabbing"},
        {"sb_h_double_arrow", "resize-ew"},
        {"ew-resize", "resize-ew"},
        {"col-resize", "resize-ew"},
        {"sb_v_double_arrow", "resize-ns"},
        {"ns-resize", "resize-ns"},
        {"row-resize", "resize-ns"},
    };
    for (const auto& c : cases) {
        const char* w = CursorClassifier::wordForName(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_STREQ(w, c.word) << c.name;
    }
    EXPECT_EQ(CursorClassifier::wordForName("watch"), nullptr);
    EXPECT_EQ(CursorClassifier::wordForName(""), nullptr);
}

TEST(CursorClassifier, UnnamedCursorsByTheirPicture) {
    CursorClassifier classifier;
    CursorClassifier loader;
    for (int size : {24, 32}) {
        for (const auto& [name, word] :
             std::vector<std::pair<const char*, const char*>>{{"xterm", "text"},
                                                              {"hand2", "pointer"},
                                                              {"grabbing", "grabbing"},
                                                              {"sb_v_double_arrow", "resize-ns"}}) {
            auto pic = loader.loadPicture(name, size);
            ASSERT_TRUE(pic) << name << " at " << size << ": no cursor theme installed?";
            EXPECT_STREQ(classifier.classify("", &*pic), word) << name << " at " << size;
            // An unknown name falls back to the picture as well.
            EXPECT_STREQ(classifier.classify("0123456789abcdef", &*pic), word) << name;
            // One changed pixel is another cursor.
            pic->pixels[pic->pixels.size() / 2] ^= 0x00ffffffu;
            EXPECT_STREQ(classifier.classifyPicture(*pic), "arrow") << name;
        }
    }
    EXPECT_STREQ(classifier.classify("", nullptr), "arrow");
    EXPECT_STREQ(classifier.classifyPicture(CursorPicture{}), "arrow");
    // A named cursor needs no picture.
    EXPECT_STREQ(classifier.classify("hand2", nullptr), "pointer");
}

TEST(CursorClassifier, SelfTestPassesOnTheInstalledTheme) {
    testing::internal::CaptureStdout();
    const int status = runCursorSelfTest();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "{\"t\":\"cursor_self_test\",\"passed\":true,\"cases\":12}\n");
}

}  // namespace
}  // namespace vantrel
