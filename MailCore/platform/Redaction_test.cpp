#include "platform/Redaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EchoedSecrets.h"

namespace quillmere {
namespace {

// Passwords that share four characters with everyday words leave those
// words alone in what a person reads, and only the whole password goes.
TEST(Redaction, EverydayTextsKeepTheirWordsAndLoseOnlyTheWholeSecret) {
  struct Case {
    std::string password;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"Mailbox2024", "The server refused the recipient ann@example.com (550 5.1.1 Mailbox does not exist)."},
      {"Mailbox2024", "SELECT refused by the server: Mailbox doesn't exist: Archive/2024"},
      {"password123", "Invalid password"},
      {"password123", "Please reset your password at https://example.com/password"},
      {"mymail99", "imap.gmail.com could not be reached"},
      {"Summer2024!", "fetched 2024 headers"},
      {"Summer2024!", "Summary of 18 January 2024"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password + ": " + c.text);
    Redaction redaction;
    redaction.add(c.password);
    EXPECT_EQ(redaction.wholeRedacted(c.text), c.text);
    EXPECT_EQ(redaction.wholeRedacted(c.text + " (" + c.password + ")"), c.text + " (<redacted>)");
  }
}

// In a sign-in's answer an echo is caught cut anywhere and framed anyhow,
// in another ASCII case, and a password beyond ASCII JSON-escaped or
// percent-encoded as well.
TEST(Redaction, EchoesInTheSignInsAnswerShowNoPieceOfTheSecret) {
  const std::string password = "P\u00e4ssw\u00f6rt-2024";  // Pässwört-2024
  Redaction redaction;
  redaction.add(password);
  const std::vector<std::string> encodings = {
      password,
      "P\\u00e4ssw\\u00f6rt-2024",
      "P\\u00E4SSW\\u00F6RT-2024",
      "P%C3%A4ssw%C3%B6rt-2024",
      "p%c3%a4ssw%c3%b6rt-2024",
  };
  for (const auto& encoded : encodings) {
    for (const auto& echo : testing::cutEchoes("LOGIN ann " + encoded)) {
      SCOPED_TRACE(encoded + ": " + echo.made);
      const std::string shown = redaction.echoRedacted("NO [AUTHENTICATIONFAILED] " + echo.text + " (try again)");
      ASSERT_EQ(testing::shownRun(shown, encoded), "") << shown;
    }
  }
  // Whole, every form goes elsewhere too.
  for (const auto& encoded : {encodings[1], encodings[3]}) {
    EXPECT_EQ(redaction.wholeRedacted("quoted " + encoded + "."), "quoted <redacted>.");
  }
  // An ASCII password echoed in another case.
  Redaction ascii;
  ascii.add("Correct-Horse-92");
  EXPECT_EQ(ascii.echoRedacted("BAD correct-horse-9 and CORRECT-HORSE-92\""), "BAD <redacted> and <redacted>\"");
}

}  // namespace
}  // namespace quillmere
