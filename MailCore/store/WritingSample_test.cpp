/*
 * Checks where WritingSample::fromSentText cuts a sent text and which lengths it accepts. One
 * table covers the kinds of line that end the user's text along with the length limits, and a
 * second test covers counting by character.
 */
#include "store/WritingSample.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

// At 87 characters it passes the minimum alone, so a case that adds a quote or signature after it
// depends only on the cut.
const std::string kLong = "Thanks for the notes on the budget, I will update the sheet and send it round tomorrow.";

TEST(WritingSample, CutsAtTheFirstLineThatIsNotTheUsersOwn) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> sample;
  };
  const std::vector<Case> cases = {
      {"plain", kLong, kLong},
      {"CRLF and surrounding blanks", "\r\n  " + kLong + "\r\nSecond line.\r\n\r\n", kLong + "\nSecond line."},
      {"attribution ending in wrote:", kLong + "\nOn Monday Ann wrote:\n> hi", kLong},
      {"attribution with at", kLong + "\n  On 3 May 2024 at 10:00, Ann\n> hi", kLong},
      {"attribution with an address", kLong + "\nOn Mon, Ann <ann@x.example>\n> hi", kLong},
      {"On as ordinary text", kLong + "\nOn second thought, Tuesday works too.",
       kLong + "\nOn second thought, Tuesday works too."},
      {"signature separator with a blank", kLong + "\n-- \nAnn", kLong},
      {"five dashes", kLong + "\n----- Original Message -----\nFrom: x", kLong},
      {"forwarded header", kLong + "\nFrom: Ann <ann@x.example>", kLong},
      {"short reply above a quote", "Sounds good, see you then.\nOn Monday Ann wrote:\n> " + kLong, std::nullopt},
      {"begins with a quote", "> " + kLong + "\n" + kLong, std::nullopt},
      {"too long is dropped, not cut", std::string(1201, 'x'), std::nullopt},
      {"1200 characters", std::string(1200, 'x'), std::string(1200, 'x')},
      {"59 characters", std::string(59, 'x'), std::nullopt},
  };
  for (const auto& test : cases) {
    // Adds the case name to a failure message, since all cases share one EXPECT_EQ.
    SCOPED_TRACE(test.name);
    EXPECT_EQ(WritingSample::fromSentText(test.text), test.sample);
  }
}

TEST(WritingSample, CountsCharactersNotBytes) {
  std::string accented;
  for (int i = 0; i < 40; ++i) accented += "\xC3\xA9";  // é: 40 characters, 80 bytes
  // Counted in bytes, the 80 would pass the minimum of 60; as 40 characters the text is too short.
  EXPECT_EQ(WritingSample::fromSentText(accented), std::nullopt);
  // Untrimmed this is 61 characters, enough to pass; without the em space and line break 59
  // remain.
  std::string trailingSpaces = std::string(59, 'x') + "\xE2\x80\x83\n";  // an em space is white space
  EXPECT_EQ(WritingSample::fromSentText(trailingSpaces), std::nullopt);
}

}  // namespace
}  // namespace quillmere
