/*
 * Checks the pure text rules behind the AI writer with tables of inputs and expected outputs, then
 * follows one text growing byte by byte, and ends with the version list that undo and redo walk
 * through. The rules share no state, so the rows of a table can stand in any order. The rows
 * mostly pin the borders between cases, such as blank against empty or a finished subject line
 * against one still arriving. The history test differs, since its steps build on each other.
 */
#include "models/composer/AIWriterRules.h"

#include <gtest/gtest.h>

#include "models/composer/AIHistory.h"

namespace quillmere {
namespace {

using namespace AIWriterRules;

// The same two texts decide three things, so each row checks route, button and placeholder
// together. White space counts as empty in both: body " \n\t" still gets the new-message
// placeholder. An empty instruction leads to writing for a reply with an empty body, and to
// nothing once the body holds text.
TEST(AIWriterRules, Routing) {
  struct Case {
    const char* intent;
    const char* body;
    bool reply;
    Submit route;
    const char* button;
    const char* placeholder;
  } cases[] = {
      {"", "", true, Submit::write, "", "Describe your reply, like \u201Cyes, but next week\u201D"},
      {"", " \n\t", false, Submit::nothing, "", "Describe your message"},
      {"", "Hi Bo", true, Submit::nothing, "", "Describe your change"},
      {"   \t", "", false, Submit::nothing, "", "Describe your message"},
      {"ask Bo to lunch", "", false, Submit::write, "Write", "Describe your message"},
      {"ask Bo to lunch", "\n\n", true, Submit::write, "Write", "Describe your reply, like \u201Cyes, but next week\u201D"},
      {" shorter ", "Hi Bo", false, Submit::change, "Change", "Describe your change"},
      {"shorter", "Hi Bo", true, Submit::change, "Change", "Describe your change"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("intent '") + c.intent + "', body '" + c.body + "'");
    EXPECT_EQ(submitRoute(c.intent, c.body, c.reply), c.route);
    EXPECT_EQ(actionTitle(c.intent, c.body), c.button);
    EXPECT_EQ(placeholder(c.body, c.reply), c.placeholder);
  }
}

TEST(AIWriterRules, StatusTexts) {
  struct Case {
    const char* to;
    const char* status;
  } cases[] = {
      {"Priya Shah <priya@example.com>, bo@example.com", "Writing your email to Priya Shah\u2026"},
      {"priya@example.com", "Writing your email to priya@example.com\u2026"},
      {"<priya@example.com>", "Writing your email to priya@example.com\u2026"},
      {"", "Writing your email\u2026"},
      {"priya", "Writing your email\u2026"},
  };
  // Chains both rules: the first address is picked, then put into the status. A bare "priya" holds
  // no address, so recipient gives an empty string and the status drops its "to" part.
  for (const auto& c : cases) EXPECT_EQ(composeStatus(recipient(c.to)), c.status) << c.to;

  EXPECT_EQ(replyStatus(""), "Reading the conversation and writing a reply\u2026");
  EXPECT_EQ(replyStatus("Say yes"), "Writing a reply that will say yes\u2026");
  // The instruction is lowercased inside the sentence, and this needs letters beyond ASCII handled
  // too: É becomes é and Ç becomes ç.
  EXPECT_EQ(replyStatus("ÉCRIRE EN FRANÇAIS"), "Writing a reply that will écrire en français\u2026");
}

TEST(AIWriterRules, FixedRequests) {
  ASSERT_EQ(replyStarters().size(), 5u);
  EXPECT_EQ(replyStarters()[0].intent, "");
  EXPECT_EQ(replyStarters()[0].symbol, "arrowshape.turn.up.left");
  EXPECT_EQ(replyStarters()[4].title, "Ask a question");
  EXPECT_EQ(replyStarters()[4].intent, "Ask a clarifying question");
  ASSERT_EQ(newMailStarters().size(), 4u);
  EXPECT_EQ(newMailStarters()[1].title, "Ask for a meeting about\u2026");
  EXPECT_EQ(newMailStarters()[1].intent, "Ask for a meeting about ") << "the trailing space stays for the user to go on";
  ASSERT_EQ(changeOptions().size(), 5u);
  EXPECT_EQ(changeOptions()[4].status, "Fixing spelling and grammar\u2026");
}

TEST(AIWriterRules, TextToChangeLeavesOutTheSignature) {
  // Starts and ends with line breaks, so a plain comparison of endings would miss the first row,
  // whose body stops after "desk". Trimmed, it becomes "-- \nAnn\nSent from my desk" and matches.
  const std::string signature = "\n-- \nAnn\nSent from my desk\n";
  struct Case {
    std::string body;
    std::string sent;
  } cases[] = {
      {"Hi Bo,\n\nLunch?\n\n-- \nAnn\nSent from my desk", "Hi Bo,\n\nLunch?"},
      {"  Hi Bo  \n\n-- \nAnn\nSent from my desk\n\n", "Hi Bo"},
      {"Hi Bo,\n-- \nAnn", "Hi Bo,\n-- \nAnn"},  // not ending with it: sent whole
      {"-- \nAnn\nSent from my desk", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(textToChange(c.body, signature), c.sent) << c.body;
  EXPECT_EQ(textToChange(" Hi \n", ""), "Hi");
}

TEST(AIWriterRules, ApplyingAnElement) {
  // Its own leading line break stays when it is appended: "Hi Bo" plus two line breaks plus this
  // gives three line breaks before the dashes.
  const std::string sig = "\n-- \nAnn\n";
  struct Case {
    const char* name;
    std::string element;
    bool allowsSubject;
    std::string signature;
    std::optional<std::string> subject;
    std::optional<std::string> body;
  } cases[] = {
      {"plain text", "  Hi Bo,\n\nSee you.  ", false, "", std::nullopt, "Hi Bo,\n\nSee you."},
      {"signature as stored", "Hi Bo", false, sig, std::nullopt, "Hi Bo\n\n" + sig},
      {"subject line", "Subject:  Lunch on Friday \n\nHi Bo,\nLunch?", true, "", "Lunch on Friday", "Hi Bo,\nLunch?"},
      {"prefix in any case", "sUBJECT: Lunch\r\n\r\nHi", true, "", "Lunch", "Hi"},
      {"subject still arriving", "Subject: Lunch on Fri", true, sig, std::nullopt, std::nullopt},
      {"the start of a subject line", "SUBJ", true, sig, std::nullopt, std::nullopt},
      {"a short message", "Sure", true, "", std::nullopt, "Sure"},
      {"subject line alone", "Subject: Lunch\n", true, sig, "Lunch", std::nullopt},
      {"subject not asked for", "Subject: Lunch\n\nHi", false, "", std::nullopt, "Subject: Lunch\n\nHi"},
      {"subject after text", "Hi\nSubject: Lunch\n", true, "", std::nullopt, "Hi\nSubject: Lunch"},
      {"trailing spaces", "a  \n  b \t\n\n c  ", false, "", std::nullopt, "a\n  b \t\n\n c"},
      {"line breaks become line feeds", "a \r\nb\rc\u2028d", false, "", std::nullopt, "a\nb\nc\nd"},
      {"white space only", " \n\t ", false, sig, std::nullopt, std::nullopt},
      {"a lone carriage return", "\r", true, sig, std::nullopt, std::nullopt},
      {"empty", "", false, sig, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "SUBJ" could still grow into a subject line and is held back, while "Sure" parts from the
    // prefix at its third letter and goes straight to the body. In the trailing-spaces row "  b
    // \t" keeps its end, because the space there is followed by a tab and not by the line break.
    auto applied = apply(c.element, c.allowsSubject, c.signature);
    EXPECT_EQ(applied.subject, c.subject);
    EXPECT_EQ(applied.body, c.body);
  }
}

TEST(AIWriterRules, SubjectArrivingOverSeveralElements) {
  const std::string text = "Subject: Quarterly numbers\n\nHi Priya,\n\nHere they are.";
  std::optional<std::string> subject, body;
  // The line break sits at index 26, so the subject is there from length 27 on. Lengths 27 and 28
  // end in line breaks with no text after them and give no body; the first body, "H", comes with
  // length 29.
  for (size_t length = 1; length <= text.size(); ++length) {
    auto applied = apply(text.substr(0, length), true, "");
    if (applied.subject) subject = applied.subject;
    if (applied.body) body = applied.body;
    // Neither field changes until the subject line's break has arrived.
    EXPECT_EQ(applied.subject.has_value(), length > text.find('\n')) << length;
    if (length <= text.find('\n') + 2) {
      EXPECT_FALSE(applied.body) << length;
    }
  }
  EXPECT_EQ(subject, "Quarterly numbers");
  EXPECT_EQ(body, "Hi Priya,\n\nHere they are.");
}

TEST(AIWriterRules, HostileElements) {
  const std::string megabyte(1 << 20, 'x');
  auto applied = apply(megabyte + "   \n" + megabyte, false, "Ann");
  ASSERT_TRUE(applied.body);
  // Two runs of 1,048,576 letters, one line break between them, and 5 for the two line breaks and
  // "Ann". The three spaces before the break are gone.
  EXPECT_EQ(applied.body->size(), 2 * megabyte.size() + 1 + 5);

  const std::string longSubject = "Subject: " + std::string(5000, 's');
  // Without its line break even a subject of 5000 letters is held back; once the break is there it
  // arrives uncut.
  EXPECT_FALSE(apply(longSubject, true, "").subject);
  applied = apply(longSubject + "\nBody", true, "");
  EXPECT_EQ(applied.subject->size(), 5000u);
  EXPECT_EQ(applied.body, "Body");
}

TEST(AIHistory, StopComparesWithTheLastVersion) {
  AIHistory history;
  history.checkpoint("");
  history.complete("first");
  history.complete("second");
  ASSERT_EQ(history.step(-1), "first");
  // The body shows "first" again; stopping with "second" in it adds nothing
  // because the last version already holds it, cursor or not.
  history.keep("second");
  EXPECT_EQ(history.entries(), (std::vector<QString>{"", "first", "second"}));
  EXPECT_EQ(history.cursor(), 1);
  // Differs from the last version, so it is recorded: the entry after the cursor, "second", is
  // dropped and "partial" takes index 2.
  history.keep("partial");
  EXPECT_EQ(history.entries(), (std::vector<QString>{"", "first", "partial"}));
  EXPECT_EQ(history.cursor(), 2);
  EXPECT_FALSE(history.step(1));
  EXPECT_FALSE(history.canRedo());
}

}  // namespace
}  // namespace quillmere
