// Cursor words by name and by picture against the installed cursor theme.
#include "recorder/CursorClassifier.h"
#include "recorder/InputSide.h"
#include "XvfbFixture.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace vantrel {
namespace {

// A table entry stands for one spelling of a cursor name; several spellings share one word, such
// as "hand2" and "pointer".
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
    // A name without a word gives null, not "arrow". Settling on the arrow is left to the classify
    // calls, which give it for the picture of this same cursor in the next test.
    EXPECT_EQ(CursorClassifier::wordForName("watch"), nullptr);
    EXPECT_EQ(CursorClassifier::wordForName(""), nullptr);
}

TEST(CursorClassifier, UnnamedCursorsByTheirPicture) {
    // One instance reads the theme and the other judges, so nothing kept while loading a picture
    // can help the answer.
    CursorClassifier classifier;
    CursorClassifier loader;
    for (int size : {24, 32, 48}) {
        for (const auto& [name, word] :
             std::vector<std::pair<const char*, const char*>>{{"xterm", "text"},
                                                              {"hand2", "pointer"},
                                                              {"grabbing", "grabbing"},
                                                              {"sb_h_double_arrow", "resize-ew"},
                                                              {"sb_v_double_arrow", "resize-ns"},
                                                              {"left_ptr", "arrow"}}) {
            auto pic = loader.loadPicture(name, size);
            // The picture is dereferenced below, so a missing theme has to end the test here.
            ASSERT_TRUE(pic) << name << " at " << size << ": no cursor theme installed?";
            EXPECT_STREQ(classifier.classify("", &*pic), word) << name << " at " << size;
            // An unknown name falls back to the picture as well.
            EXPECT_STREQ(classifier.classify("0123456789abcdef", &*pic), word) << name;
            // A touched-up or recoloured copy is still the same shape.
            auto changed = *pic;
            // The mask has a zero top byte, so the colour of one pixel is inverted while its alpha
            // stays: 0xff000000 becomes 0xffffffff. In a 24x24 picture this is index 288, the
            // start of row 12.
            changed.pixels[changed.pixels.size() / 2] ^= 0x00ffffffu;
            for (auto& px : changed.pixels)
                if ((px >> 24) == 0xff && (px & 0xff) < 0x40) px = 0xffc01010u;  // dark parts turned red
            EXPECT_STREQ(classifier.classifyPicture(changed), word) << name << " changed, at " << size;
        }
    }
    // Shapes that are no standard cursor stay the arrow; the crosshair's strokes
    // do not make it an I-beam.
    for (const char* other : {"crosshair", "watch", "fleur"}) {
        // These shapes do exist in the theme, so "arrow" here comes from judging a real picture
        // and not from a failed load.
        auto pic = loader.loadPicture(other, 24);
        ASSERT_TRUE(pic) << other;
        EXPECT_STREQ(classifier.classifyPicture(*pic), "arrow") << other;
    }
    // A filled circle around (9.5, 9.5) with radius 9, on a transparent ground. Pixel (9, 1) gives
    // 0.25 + 72.25 = 72.5 and is inside, (9, 0) gives 90.5 and stays clear, so the disc keeps a
    // one-pixel border.
    CursorPicture disc{20, 20, std::vector<uint32_t>(400, 0)};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if ((x - 9.5) * (x - 9.5) + (y - 9.5) * (y - 9.5) < 81) disc.pixels[size_t(y * 20 + x)] = 0xff2050f0u;
    EXPECT_STREQ(classifier.classifyPicture(disc), "arrow");
    // Missing, empty and inconsistent pictures must all end at "arrow" without a pixel being read
    // out of range: a 4x4 picture needs 16 pixels and the last one here has 2.
    EXPECT_STREQ(classifier.classify("", nullptr), "arrow");
    EXPECT_STREQ(classifier.classifyPicture(CursorPicture{}), "arrow");
    EXPECT_STREQ(classifier.classifyPicture(CursorPicture{4, 4, {1, 2}}), "arrow");  // a short picture
    // A named cursor needs no picture.
    EXPECT_STREQ(classifier.classify("hand2", nullptr), "pointer");
}

TEST(CursorClassifier, CoreCursorFontShapesFromTheServer) {
    test::XvfbServer server;
    ASSERT_TRUE(server.ok());
    xcb_connection_t* c = xcb_connect(server.display().c_str(), nullptr);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked for
    // separately.
    ASSERT_FALSE(xcb_connection_has_error(c));
    // The font's I-beam: a narrow two-colour glyph, dark strokes edged in white.
    const auto beam = CursorClassifier::loadCorePicture(c, 152);
    ASSERT_TRUE(beam);
    EXPECT_LT(beam->width, beam->height);
    // Opaque black and opaque white must both occur, which shows that the glyph and its edge were
    // both drawn into the picture.
    EXPECT_NE(std::count(beam->pixels.begin(), beam->pixels.end(), 0xff000000u), 0);
    EXPECT_NE(std::count(beam->pixels.begin(), beam->pixels.end(), 0xffffffffu), 0);
    // A shape number without a glyph and a null connection both give an empty result, not a crash.
    EXPECT_FALSE(CursorClassifier::loadCorePicture(c, 400));
    EXPECT_FALSE(CursorClassifier::loadCorePicture(nullptr, 152));

    CursorClassifier classifier;
    classifier.setServer(c);
    struct Case {
        int shape;
        const char* word;
    } cases[] = {{152, "text"},      {58, "pointer"},    {60, "pointer"}, {34, "arrow"},
                 {108, "resize-ew"}, {116, "resize-ns"}, {68, "arrow"},   {150, "arrow"}};
    for (const auto& k : cases) {
        auto pic = CursorClassifier::loadCorePicture(c, k.shape);
        ASSERT_TRUE(pic) << k.shape;
        // The same glyph is judged twice, first in black and white and then in a dark blue and a
        // light grey, so the word has to come from the shape and not from exact colours.
        EXPECT_STREQ(classifier.classifyPicture(*pic), k.word) << k.shape;
        // xterm recolours its pointer: the same glyph in other colours.
        for (auto& px : pic->pixels)
            if (px == 0xff000000u) px = 0xff203080u;
            else if (px == 0xffffffffu) px = 0xffe0e0d0u;
        EXPECT_STREQ(classifier.classifyPicture(*pic), k.word) << k.shape << " recoloured";
    }
    // The likeness of a shape to itself is 1, whatever its colours and size.
    const auto beam2 = CursorClassifier::loadCorePicture(c, 152);
    // The second copy is loaded afresh, so the comparison works on the content and cannot succeed
    // merely because both arguments are one object.
    EXPECT_DOUBLE_EQ(CursorClassifier::likeness(*beam, *beam2), 1.0);
    // Dereferencing the result directly relies on the loop above, which has already asserted that
    // shape 34 loads.
    EXPECT_LT(CursorClassifier::likeness(*beam, *CursorClassifier::loadCorePicture(c, 34)), 0.5);
    xcb_disconnect(c);
}

TEST(CursorClassifier, SelfTestPassesOnTheInstalledTheme) {
    testing::internal::CaptureStdout();
    const int status = runCursorSelfTest();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    // The whole output is compared, so an additional warning on stdout fails the test even when
    // the status is 0.
    EXPECT_EQ(out, "{\"t\":\"cursor_self_test\",\"passed\":true,\"cases\":12}\n");
}

}  // namespace
}  // namespace vantrel
