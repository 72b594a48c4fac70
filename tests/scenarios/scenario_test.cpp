// Reading scenario files and their values.

#include "tests/scenarios/scenario.h"

#include <gtest/gtest.h>

#include "runtime/text/date_time.h"

namespace trv::scenario {
namespace {

TEST(ScenarioFile, SplitsStepsIntoWordsAndQuotedValues) {
  Parsed p = parseScenario(
      "# a comment\n\ncall ChangeCases change 12\r\n"
      "  expect message \"Line one\\r\\nsaid \\\"hi\\\"\\\\\"\n"
      "insert CLI:SName=\"ACME Ltd\" CLI:PriorityFix=1\n");
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.steps.size(), 3u);
  EXPECT_EQ(p.steps[0].line, 3);
  EXPECT_EQ(p.steps[0].tokens.size(), 4u);
  EXPECT_EQ(p.steps[1].tokens[2].text, "Line one\r\nsaid \"hi\"\\");
  EXPECT_TRUE(p.steps[1].tokens[2].quoted);
  // A bare FIELD="..." word keeps its quotes and stays one token despite the blank inside.
  EXPECT_EQ(p.steps[2].tokens[1].text, "CLI:SName=\"ACME Ltd\"");
}

TEST(ScenarioFile, AQuotedValueOfAFieldKeepsItsEscapes) {
  struct Case {
    const char* line;
    const char* field;
    std::optional<std::string> value;
  } cases[] = {
      {R"(insert SER:History="one\r\ntwo")", "SER:History", "one\r\ntwo"},
      {R"(insert X:A="tab\there")", "X:A", "tab\there"},
      {R"(insert X:A="say \"hi\" now")", "X:A", "say \"hi\" now"},
      {R"(insert X:A="back\\slash")", "X:A", "back\\slash"},
      {R"(insert X:A="")", "X:A", ""},
      {R"(insert X:A=plain)", "X:A", "plain"},
      {R"(insert X:A=d:2002-05-06)", "X:A", std::to_string(*text::dateNumber(2002, 5, 6))},
      {R"(insert X:A="bad\q")", "X:A", std::nullopt},
  };
  for (const auto& c : cases) {
    Parsed p = parseScenario(c.line);
    ASSERT_EQ(p.error, "") << c.line;
    ASSERT_EQ(p.steps.size(), 1u) << c.line;
    ASSERT_EQ(p.steps[0].tokens.size(), 2u) << c.line;
    const auto a = splitAssignment(p.steps[0].tokens[1]);
    // A nullopt case expects splitAssignment to reject the word; "bad\q" parses as a bare word,
    // but its value's escape is unknown.
    if (!c.value) {
      EXPECT_FALSE(a) << c.line;
      continue;
    }
    ASSERT_TRUE(a) << c.line;
    EXPECT_EQ(a->field, c.field) << c.line;
    // The value goes through resolveValue, so d:2002-05-06 ends up as a date number.
    EXPECT_EQ(resolveValue(a->value), c.value) << c.line;
  }
  // An empty field name and a word without "=" are both rejected.
  EXPECT_FALSE(splitAssignment({"=x", false}));
  EXPECT_FALSE(splitAssignment({"nothing", false}));
}

TEST(ScenarioFile, MalformedLinesNameTheirLine) {
  EXPECT_EQ(parseScenario("press OK\npress \"OK\n").error, "line 2: unclosed quote");
  EXPECT_EQ(parseScenario("type #2 \"a\\q\"").error, "line 1: unknown escape \\q");
}

TEST(ScenarioFile, MenuPathsSplitAtSlashesButNotAtBackslashSlash) {
  Parsed p = parseScenario("menu \"&HouseHold/&Pass\\/Signature\" File/Exit\n");
  ASSERT_EQ(p.error, "");
  // The quoted token's text has lost the backslash, so only menuPath reading raw keeps
  // "&Pass/Signature" as one item.
  EXPECT_EQ(p.steps[0].tokens[1].text, "&HouseHold/&Pass/Signature");
  EXPECT_EQ(menuPath(p.steps[0].tokens[1]),
            (std::vector<std::string>{"&HouseHold", "&Pass/Signature"}));
  // A bare word is split on its text.
  EXPECT_EQ(menuPath(p.steps[0].tokens[2]), (std::vector<std::string>{"File", "Exit"}));
}

TEST(ScenarioValues, DatesAndTimesBecomeTheirNumbers) {
  struct Case {
    const char* text;
    std::optional<std::string> want;
  } cases[] = {
      {"d:2002-05-06", std::to_string(*text::dateNumber(2002, 5, 6))},
      {"t:10:00", "3600001"},
      {"t:10:00:30", "3603001"},
      {"t:9:07", std::to_string(*text::timeNumber(9, 7))},
      {"t:09:07", std::to_string(*text::timeNumber(9, 7))},
      {"t:2:00:05", std::to_string(*text::timeNumber(2, 0, 5))},
      {"t:9:7", std::nullopt},
      {"t:123:00", std::nullopt},
      {"t::00", std::nullopt},
      {"d:2002-02-30", std::nullopt},
      {"t:25:00", std::nullopt},
      {"d:2002-5-6", std::nullopt},
      {"plain", "plain"},
  };
  // Each value is tried as an unquoted token. One- and two-digit hours give the same number, while
  // a one-digit minute, a three-digit hour or an empty hour fails.
  for (const auto& c : cases) EXPECT_EQ(resolveValue({c.text, false}), c.want) << c.text;
  EXPECT_EQ(resolveValue({"d:2002-05-06", true}), "d:2002-05-06");  // quoted stays text
}

}  // namespace
}  // namespace trv::scenario
