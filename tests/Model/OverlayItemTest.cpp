/*
 * Checks how overlay records and their style are read from JSON, written back and built as
 * samples. Documents are given as short texts, parsed, and passed to fromJson, which replaces a
 * missing or unreadable key with a default but throws DecodeError when the kind cannot be read.
 * Writing is checked by turning a sample into Json and reading it again. The tests share no state,
 * so they can run in any order.
 */
#include "Model/OverlayItem.h"

#include <gtest/gtest.h>

#include <regex>

using namespace vantrel;

namespace {

// regex_match must cover the whole string, so lower-case hex digits or text around the id fail the
// check.
bool isUuid(const std::string& s) {
    static const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    return std::regex_match(s, form);
}

}  // namespace

TEST(OverlayItem, KeysFallBackOneByOne) {
    auto counter = OverlayItem::fromJson(Json::parse(R"({"kind":"counter"})"));
    EXPECT_TRUE(isUuid(counter.id)) << counter.id;
    EXPECT_EQ(counter.kind, OverlayKind::counter);
    EXPECT_EQ(counter.startTime, 0);
    // A missing end is derived from the start, three seconds later: 0 gives 3 here, and the case
    // below with startTime 10 gives 13.
    EXPECT_EQ(counter.endTime, 3);
    EXPECT_TRUE(counter.title.empty() && counter.value.empty() && counter.items.empty());
    EXPECT_EQ(counter.position, OverlayPosition::auto_);
    EXPECT_FALSE(counter.itemTimes || counter.x || counter.y || counter.accent);
    EXPECT_EQ(counter.resolvedPosition(), OverlayPosition::topRight);

    struct Case {
        const char* json;
        std::function<void(const OverlayItem&)> check;
    };
    const Case cases[] = {
        {R"({"kind":"quote","startTime":10})", [](const OverlayItem& o) { EXPECT_EQ(o.endTime, 13); }},
        {R"({"kind":"quote","position":"middle"})",
         [](const OverlayItem& o) { EXPECT_EQ(o.position, OverlayPosition::auto_); }},
        {R"({"kind":"checklist","position":"bottom"})",
         [](const OverlayItem& o) { EXPECT_EQ(o.resolvedPosition(), OverlayPosition::bottom); }},
        {R"({"kind":"checklist","items":["a",2,"c"],"itemTimes":[1,"x"]})",
         [](const OverlayItem& o) {
             // One element of the wrong type discards its whole list: the number 2 among the
             // strings empties items, and "x" among the numbers leaves itemTimes unset.
             EXPECT_TRUE(o.items.empty());
             EXPECT_FALSE(o.itemTimes);
         }},
        {R"({"kind":"callout","x":0.2,"y":"top","accent":7,"title":"T"})",
         [](const OverlayItem& o) {
             EXPECT_EQ(o.x, 0.2);
             EXPECT_FALSE(o.y);
             EXPECT_FALSE(o.accent);
             EXPECT_EQ(o.title, "T");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        c.check(OverlayItem::fromJson(Json::parse(c.json)));
    }
}

TEST(OverlayItem, UnreadableIdGetsAFreshOneEachTime) {
    Json doc = Json::parse(R"({"kind":"steps","id":12})");
    std::vector<std::string> repairs;
    auto a = OverlayItem::fromJson(doc, &repairs);
    auto b = OverlayItem::fromJson(doc);
    EXPECT_TRUE(isUuid(a.id));
    EXPECT_NE(a.id, b.id);
    // The id is the single key reported. The other keys are merely absent, and taking their
    // defaults adds no entry.
    EXPECT_EQ(repairs.size(), 1u);
}

TEST(OverlayItem, WithoutAReadableKindTheOverlayFails) {
    // Kinds match by exact spelling, so "lowerthird" fails where "lowerThird" below is read.
    for (const char* json : {R"({"id":"a"})", R"({"kind":null})", R"({"kind":"lowerthird"})", R"({"kind":3})", "[]"})
        EXPECT_THROW(OverlayItem::fromJson(Json::parse(json)), DecodeError) << json;
    EXPECT_EQ(OverlayItem::fromJson(Json::parse(R"({"kind":"lowerThird"})")).kind, OverlayKind::lowerThird);
}

TEST(OverlayItem, SamplesWriteOnlyTheirKeysAndDifferOnlyInId) {
    for (OverlayKind kind : allCases<OverlayKind>()) {
        SCOPED_TRACE(rawValue(kind));
        OverlayItem a = sample(kind), b = sample(kind);
        EXPECT_NE(a.id, b.id);
        // Each sample draws its own id, so the ids must be made equal before the rest can be
        // compared.
        b.id = a.id;
        EXPECT_EQ(a, b);
        EXPECT_EQ(a.startTime, 0);
        EXPECT_EQ(a.endTime, 4);
        Json j = a;
        std::set<std::string> keys;
        for (auto& [k, v] : j.items()) keys.insert(k);
        // The unset optionals x, y, accent and itemTimes leave no key at all, while empty title,
        // value and items would still be written.
        EXPECT_EQ(keys,
                  (std::set<std::string>{"id", "kind", "startTime", "endTime", "title", "value", "items", "position"}));
        EXPECT_EQ(OverlayItem::fromJson(j), a);
        EXPECT_EQ(usesPoint(kind), kind == OverlayKind::callout || kind == OverlayKind::spotlight);
        EXPECT_NE(defaultPosition(kind), OverlayPosition::auto_);
    }
    EXPECT_EQ(sample(OverlayKind::emojiBurst).value, "\U0001F389\U0001F680");
    EXPECT_EQ(label(OverlayKind::compare), "Before / after");
    EXPECT_EQ(symbol(OverlayKind::lowerThird), "person.text.rectangle");
}

TEST(OverlayStyle, ReadsEachKeyOnItsOwn) {
    EXPECT_EQ(OverlayStyle::fromJson(Json::parse(R"({"theme":"glass"})")),
              (OverlayStyle{OverlayTheme::glass, "#0a84ff", 1, 0.45}));
    // The unknown theme falls back to dark without costing the readable scale of 1.2 beside it.
    EXPECT_EQ(OverlayStyle::fromJson(Json::parse(R"({"theme":"neon","scale":1.2})")),
              (OverlayStyle{OverlayTheme::dark, "#0a84ff", 1.2, 0.45}));
    EXPECT_THROW(OverlayStyle::fromJson(Json("dark")), DecodeError);
}
