/*
 * Pins how monitors become a display list: identifiers hashed from names, the primary moved to the
 * front, the others kept in the order given. Fixed data covers hashing and ordering, while the
 * last two tests go through the X server that DISPLAY names, and one of them changes that variable
 * for the process.
 */
#include "Model/DisplayInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace vantrel;

TEST(DisplayInfo, IdentifierIsFnv1aOfTheMonitorName) {
    // With no byte to mix in, the hash is still the 32-bit FNV offset basis.
    EXPECT_EQ(displayIdentifier(""), 2166136261u);
    EXPECT_EQ(displayIdentifier("a"), 0xE40C292Cu);
    EXPECT_EQ(displayIdentifier("foobar"), 0xBF9CF968u);
}

TEST(DisplayInfo, PrimaryMonitorComesFirstThenTheServersOrder) {
    auto list = DisplayInfo::fromMonitors({
        {"DP-1", false, 0, 0, 2560, 1440},
        {"HDMI-1", true, 2560, 0, 1920, 1080},
        {"DP-2", false, -1280, -200, 1280, 1024},
    });
    ASSERT_EQ(list.size(), 3u);
    // Index and label follow the new place, so HDMI-1, given second, becomes 0, while the
    // identifier depends on the name alone.
    EXPECT_EQ(list[0], (DisplayInfo{0, displayIdentifier("HDMI-1"), 2560, 0, 1920, 1080, 1, "Main display"}));
    EXPECT_EQ(list[1], (DisplayInfo{1, displayIdentifier("DP-1"), 0, 0, 2560, 1440, 1, "Display 2"}));
    EXPECT_EQ(list[2], (DisplayInfo{2, displayIdentifier("DP-2"), -1280, -200, 1280, 1024, 1, "Display 3"}));
    EXPECT_TRUE(DisplayInfo::fromMonitors({}).empty());
}

TEST(DisplayInfo, ListsTheMonitorsOfTheXServer) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X server (scripts/test starts one)";
    auto list = DisplayInfo::list();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].index, 0);
    EXPECT_EQ(list[0].label, "Main display");
    EXPECT_GT(list[0].width, 0);
    EXPECT_GT(list[0].height, 0);
    std::set<std::uint32_t> ids;
    for (const DisplayInfo& d : list) ids.insert(d.id());
    EXPECT_EQ(ids.size(), list.size());
    // The test server's single output is named "screen".
    if (list.size() == 1) {
        EXPECT_EQ(list[0].displayID, displayIdentifier("screen"));
    }
}

TEST(DisplayInfo, NoXServerGivesAnEmptyList) {
    const char* old = std::getenv("DISPLAY");
    // Copied first, because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    ::setenv("DISPLAY", ":987", 1);  // no server listens there
    EXPECT_TRUE(DisplayInfo::list().empty());
    if (old) ::setenv("DISPLAY", saved.c_str(), 1);
    else ::unsetenv("DISPLAY");
}
