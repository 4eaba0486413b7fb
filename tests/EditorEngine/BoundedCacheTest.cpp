/*
 * Pins which entries BoundedCache drops and when: keys leave by insertion age, not by use, and a
 * cache full by count drops a batch at once, while the byte ceiling drops only as many as it must.
 * The tests fill a small cache, then read the surviving keys, oldest first, through order().
 */
#include "Platform/Graphics/BoundedCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vantrel;

namespace {

std::vector<std::string> keys(const BoundedCache<int>& c) { return {c.order().begin(), c.order().end()}; }

TEST(BoundedCache, EvictsOldestHalfWhenFull) {
    BoundedCache<int> c(12);
    for (int i = 0; i < 12; ++i) c.set("k" + std::to_string(i), i);
    EXPECT_EQ(c.count(), 12u);
    ASSERT_TRUE(c.get("k0"));  // reading does not protect k0
    // The thirteenth key finds twelve: k0 to k6 leave, five stay, and the new one makes six, half
    // the limit.
    c.set("k12", 12);
    EXPECT_EQ(keys(c), (std::vector<std::string>{"k7", "k8", "k9", "k10", "k11", "k12"}));
    EXPECT_FALSE(c.get("k0"));
    EXPECT_EQ(*c.get("k12"), 12);
}

TEST(BoundedCache, ReplaceKeepsPlaceAndNothingRemoves) {
    BoundedCache<int> c(4);
    c.set("a", 1);
    c.set("b", 2);
    c.set("c", 3);
    c.set("a", 10);
    EXPECT_EQ(keys(c), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(*c.get("a"), 10);
    c.set("b", std::nullopt);
    EXPECT_EQ(keys(c), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(c.get("b"));
    c.set("d", 4);
    c.set("e", 5);
    c.set("f", 6);  // the fifth key arrives at four: two remain
    EXPECT_EQ(keys(c), (std::vector<std::string>{"e", "f"}));
}

TEST(BoundedCache, SixtyFiveKeysLeaveThirtyTwo) {
    BoundedCache<int> c(64);
    // Key 64 arrives at a full cache: 0 to 32 leave, and 33 to 64 remain.
    for (int i = 0; i < 65; ++i) c.set(std::to_string(i), i);
    EXPECT_EQ(c.count(), 32u);
    EXPECT_EQ(c.order().front(), "33");
    EXPECT_EQ(c.order().back(), "64");
}

TEST(BoundedCache, ByteCeilingEvictsOldestAndRefusesGiants) {
    // The third argument measures an entry; here each value is its own size in bytes.
    BoundedCache<int> c(64, 100, [](const int& v) { return static_cast<std::size_t>(v); });
    c.set("a", 40);
    c.set("b", 40);
    c.set("c", 40);  // 120 bytes: the oldest leaves
    EXPECT_EQ(keys(c), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(c.bytes(), 80u);
    // 70 + 40 is over 100, so c leaves although b is older.
    c.set("b", 70);  // growing a kept entry evicts others, never itself
    EXPECT_EQ(keys(c), (std::vector<std::string>{"b"}));
    // 101 exceeds the ceiling on its own, so it is refused without evicting b.
    c.set("giant", 101);
    EXPECT_FALSE(c.get("giant"));
    EXPECT_EQ(c.bytes(), 70u);
}

}  // namespace
