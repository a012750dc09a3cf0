/*
 * Holds AnswerLine's hand reading of a line to what its two patterns give. Tables of sample lines
 * fix the expected results, and the same lines are then read both ways and compared. Lines outside
 * printable ASCII, every line of up to four characters from a small alphabet, and seeded random
 * lines get the comparison too. One reader serves a whole test, so a line read earlier must not
 * change a later result.
 */
#include "text/AnswerLine.h"

#include <gtest/gtest.h>

#include <random>

namespace quillmere {
namespace {

using Item = AnswerLine::Item;

// A line read by hand must give what the patterns give.
void expectSameAsPatterns(AnswerLine& reader, const std::string& line) {
  // Whole optionals are compared, so an absent result and an empty text count as different.
  EXPECT_EQ(reader.summaryText(line), reader.summaryTextByPattern(line)) << "[" << line << "]";
  EXPECT_EQ(reader.item(line), reader.itemByPattern(line)) << "[" << line << "]";
}

TEST(AnswerLine, ReadsTheFormatAndItsVariants) {
  AnswerLine reader;
  struct Case {
    std::string line;
    std::optional<Item> item;
  };
  // A tag is one letter and at most 40 characters more, so 41 letters pass and 42 give no item. In
  // "123 | ..." the number takes 12 at most, and the 3 left over is no separator.
  const Case cases[] = {
      {"1 | reply | Anna asks about dinner", Item{"1", "reply", "Anna asks about dinner"}},
      {"- [12]: Reply (soon) - note | with bars", Item{"12", "Reply (soon)", "note | with bars"}},
      {"*3 |fyi|", Item{"3", "fyi", ""}},
      {"\t 4\t-\tworth reading\t:\t x", Item{"4", "worth reading", "x"}},
      {"5 | a b |c", Item{"5", "a b", "c"}},
      {"6 | FYI/receipt, later | note", Item{"6", "FYI/receipt, later", "note"}},
      // The shortest tag word a separator follows, spaces between allowed.
      {"7 | urgent : the rest | more", Item{"7", "urgent", "the rest | more"}},
      {"8 | " + std::string(41, 'a') + " | note", Item{"8", std::string(41, 'a'), "note"}},
      {"9 | " + std::string(42, 'a') + " | note", std::nullopt},
      {"123 | reply | three digits", std::nullopt},
      {"1 reply | no first separator", std::nullopt},
      {"1 | 2fa | tag starts with a digit", std::nullopt},
      {"1 | reply. | dot in the tag", std::nullopt},
      {"[1 | reply | open bracket", Item{"1", "reply", "open bracket"}},
      {"1] | reply | close bracket", Item{"1", "reply", "close bracket"}},
      {"-- 1 | reply | two bullets", std::nullopt},
      {"1 | reply", std::nullopt},
      {"SUMMARY: 1 | reply | x", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reader.item(c.line), c.item) << c.line;
    expectSameAsPatterns(reader, c.line);
  }

  struct SummaryCase {
    std::string line;
    std::optional<std::string> text;
  };
  // Asterisks are taken before the colon, not after it, so "**Summary:** text" leaves "** text".
  const SummaryCase summaries[] = {
      {"SUMMARY: text", "text"},  {"**Summary:** text", "** text"}, {" * summary * - x", "x"}, {"summary:", ""},
      {"sUmMaRy\t:\t\tx", "x"},   {"summary text", {}},             {"the summary: x", {}},   {"summar: x", {}},
      {"summary :: x", ": x"},    {"**summary**", {}},
  };
  for (const auto& c : summaries) {
    EXPECT_EQ(reader.summaryText(c.line), c.text) << c.line;
    expectSameAsPatterns(reader, c.line);
  }
}

// Lines outside printable ASCII go to the patterns: digits and dashes of
// other scripts, case folding to "summary", line ends that "." and "$" treat
// apart.
TEST(AnswerLine, LinesBeyondPlainASCIIFollowThePatterns) {
  AnswerLine reader;
  // "\x0C" and "end" are separate literals because a hex escape takes in all hex digits after it,
  // here the e.
  const std::string lines[] = {
      "\xD9\xA1 | reply | Arabic-Indic one",     "1 \xE2\x80\x93 reply \xE2\x80\x94 dashes",
      "\xE2\x80\xA2 2 | fyi | bullet",           "\xC5\xBFummary: long s",
      "summary\xC2\xA0: no-break space",         "1 | reply | note\x0B",
      "1 | reply | note\x0C" "end",              "1 | reply | note\r",
      "1 | reply | caf\xC3\xA9",                 "summary\x0B: vertical tab",
  };
  for (const auto& line : lines) expectSameAsPatterns(reader, line);
  EXPECT_EQ(reader.item(lines[1]), (Item{"1", "reply", "dashes"}));
  EXPECT_EQ(reader.summaryText(lines[3]), "long s");
}

// Every short line over the characters the patterns care about, and long
// random ones, read the same by hand as by the patterns.
TEST(AnswerLine, PlainLinesReadAsThePatternsReadThem) {
  AnswerLine reader;
  // 13 characters, so lengths 0 to 4 make 1 + 13 + 169 + 2197 + 28561 = 30941 lines.
  const std::string alphabet = "1[]-|:* \ta(,S";
  std::string line;
  for (size_t length = 0; length <= 4; ++length) {
    std::vector<size_t> at(length, 0);
    while (true) {
      line.clear();
      for (size_t i : at) line += alphabet[i];
      expectSameAsPatterns(reader, line);
      // Counts up like an odometer, first position fastest: {12, 0} becomes {0, 1}. Once every
      // position has rolled over, k equals length and this length is done; for length 0 that is
      // right after the empty line.
      size_t k = 0;
      while (k < length && ++at[k] == alphabet.size()) at[k++] = 0;
      if (k == length) break;
    }
  }
  // The 38 letters bring tags near the 41-character limit: alone they fit, with "reply" behind
  // them they make 43.
  const std::string pieces[] = {"1", "23", "[", "]", "-", "|", ":", "*", " ", "\t", "reply", "Reply (soon)", "a/b,c",
                                "x.", "summary", "SUMMARY", "**", "  ", "1 | ", " | fyi | ", std::string(38, 'b')};
  // The fixed seed repeats the same lines on each run, so a mismatch can be reproduced.
  std::mt19937 random(7);
  for (int n = 0; n < 20000; ++n) {
    line.clear();
    const int count = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < count; ++i) line += pieces[random() % std::size(pieces)];
    expectSameAsPatterns(reader, line);
  }
}

}  // namespace
}  // namespace quillmere
