/*
 * Pins what the JSON reader accepts as a document and how it treats numbers a double cannot hold.
 * Broken text is discarded whole, too large a number becomes an infinity that the typed readers
 * then refuse, and too small a number simply rounds. Keeping the infinity in place lets a caller
 * reject one value without losing the document.
 */
#include "Model/JsonRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vantrel;

namespace {

// 0.000…0001 with `zeros` zeros after the point: below the smallest double.
std::string tinyDecimal(int zeros) { return "0." + std::string(zeros, '0') + "1"; }

}  // namespace

TEST(JsonRead, TextThatIsNotJsonIsNoDocumentWhateverItsNumbersLook) {
    // An overflowing number must not excuse the broken syntax around it: "[01e999]" has a leading
    // zero, "[1e999]]" one bracket too many, and the last text a number directly after a string.
    for (const char* text :
         {"1e881e", "{1e999:1,\"padding\":8}", "{\"padding\":8,\"musicVolume\":1e999.-+e}", "[1e999 1]", "[01e999]",
          "[-1e999e]", "[1e999", "{\"a\":1e+}", "[-]", "[.5]", "[1e999]]", "\"1e999", "{\"a\":\"\\\"\"1e999}"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(JsonRead::parseDocument(text).is_discarded());
    }
}

TEST(JsonRead, NumberTooLargeForADoubleReadsAsInfiniteInItsPlace) {
    const double inf = std::numeric_limits<double>::infinity();
    Json doc = JsonRead::parseDocument(
        R"({"a":1e999,"b":[-1e999, 2, 1E+400],"c":"1e999","d":{"e":123456789012345678901234567890e300},"f":0})");
    ASSERT_FALSE(doc.is_discarded());
    EXPECT_EQ(doc["a"].get<double>(), inf);
    EXPECT_EQ(doc["b"][0].get<double>(), -inf);
    EXPECT_EQ(doc["b"][1], 2);
    EXPECT_EQ(doc["b"][2].get<double>(), inf);
    EXPECT_EQ(doc["c"], "1e999");  // a text stays a text
    EXPECT_EQ(doc["d"]["e"].get<double>(), inf);
    EXPECT_EQ(doc["f"], 0);
    // Overflow needs no exponent: 400 digits are far beyond the largest double, which has 309.
    EXPECT_EQ(JsonRead::parseDocument("-" + std::string(400, '9')).get<double>(), -inf);

    // Every reader refuses it, whatever it expects there.
    EXPECT_THROW(JsonRead::number(doc["a"], "a"), DecodeError);
    EXPECT_THROW(JsonRead::integer(doc["a"], "a"), DecodeError);
    EXPECT_THROW(JsonRead::requiredString(doc, "a"), DecodeError);
    EXPECT_THROW(JsonRead::requiredBool(doc, "a"), DecodeError);
    EXPECT_FALSE(JsonRead::allNumbersFinite(doc));
}

TEST(JsonRead, NumberTooSmallReadsAsItsNearestDouble) {
    struct Case {
        std::string text;
        double value;
    };
    // 322 zeros and then 25 make 2.5e-323, which is five steps of the smallest double and so must
    // not become zero.
    const Case cases[] = {
        {tinyDecimal(330), 0},  {"-" + tinyDecimal(330), 0},
        {"1e-400", 0},          {"4.9e-324", std::numeric_limits<double>::denorm_min()},
        {"2.5e-310", 2.5e-310}, {"0." + std::string(322, '0') + "25", 2.5e-323},  // a subnormal, written out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Json doc = JsonRead::parseDocument("{\"x\":" + c.text + "}");
        ASSERT_FALSE(doc.is_discarded());
        EXPECT_EQ(JsonRead::requiredNumber(doc, "x"), c.value);
        EXPECT_TRUE(JsonRead::allNumbersFinite(doc));
    }
}

TEST(JsonRead, DocumentNestedBeyondReasonIsNoDocument) {
    // Depth 100 must work and depth 100000 must be refused; the limit between them is not fixed
    // here.
    EXPECT_FALSE(JsonRead::parseDocument(std::string(100, '[') + std::string(100, ']')).is_discarded());
    EXPECT_TRUE(JsonRead::parseDocument(std::string(100000, '[') + std::string(100000, ']')).is_discarded());
    // Brackets inside texts do not count.
    EXPECT_FALSE(JsonRead::parseDocument("\"" + std::string(100000, '[') + "\"").is_discarded());
}
