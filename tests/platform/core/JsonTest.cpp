/*
 * Holds both JSON parsers to one contract: a good text gives a value and leaves the error string
 * alone, while a bad one gives nothing and fills it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Json.h"

namespace {

TEST(JsonTest, ATextIsParsedOrItsFaultIsGivenInTheLibrarysWords) {
  std::string error = "untouched";
  const auto j = pb::parse_json(R"({"b": 1, "a": [true]})", error);
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["a"][0], true);
  EXPECT_EQ(error, "untouched");

  const auto ordered = pb::parse_ordered_json(R"({"b": 1, "a": 2})", error);
  ASSERT_TRUE(ordered);
  // A plain nlohmann::json sorts its keys and would give "a" first.
  EXPECT_EQ(ordered->begin().key(), "b") << "the text's order is kept";

  // Bad syntax, and a number too large for a double: each is what() of the library's exception.
  for (const char* bad : {"{\"a\": ", "1e999"}) {
    // The library itself makes the expected message, so the test doesn't depend on its wording.
    std::string expected;
    try {
      const nlohmann::json ignored = nlohmann::json::parse(bad);
    } catch (const nlohmann::json::exception& e) {
      expected = e.what();
    }
    ASSERT_FALSE(expected.empty()) << bad;
    EXPECT_FALSE(pb::parse_json(bad, error)) << bad;
    EXPECT_EQ(error, expected);
    EXPECT_FALSE(pb::parse_ordered_json(bad, error)) << bad;
    EXPECT_EQ(error, expected);
  }
}

}  // namespace
