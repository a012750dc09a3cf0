/*
 * Checks the answer texts against a fixed moment and two fixed calendars, so that results don't
 * depend on the machine's clock, zone or language. The helpers build items and answers with just
 * enough filled in, and most tests run a table of named cases through one function. Expected
 * values are whole texts or whole structs, so a change of wording, order or punctuation fails here
 * as well. A new kind of case usually needs just another row in a table.
 */
#include "models/assistant/AnswerTexts.h"

#include <gtest/gtest.h>

namespace quillmere::AnswerTexts {
namespace {

using Tag = AssistantAnswer::Tag;

// Thursday 28 May 2026, 21:26 in London.
const Date kNow = Date::fromUnix(1'780'000'000);
// The two calendars differ only in their last argument, so where the same dates give different
// texts, the locale is the cause.
const Calendar kUS("Europe/London", Calendar::kMonday, "en_US");
const Calendar kGB("Europe/London", Calendar::kMonday, "en_GB");

// Steps back by 24-hour days and takes fractions: 26.1 is 2 hours 24 minutes before 26, which is
// still 2 May in London.
Date daysAgo(double days) { return kNow.adding(-days * 86400); }

Item item(std::string key, Tag tag, Date date = kNow, Address sender = {}, std::string note = "") {
  Item out;
  out.thread.accountID = "a";
  out.thread.threadKey = std::move(key);
  out.thread.date = date;
  // Reads the key back from the thread, because the parameter was moved from above.
  out.thread.subject = "Subject " + out.thread.threadKey;
  // Only a sender with both parts empty is replaced. One with an empty name and " " as its address
  // goes through as it is, which a case in FollowUps relies on.
  out.thread.sender = sender.email.empty() && sender.name.empty() ? Address{"", out.thread.threadKey + "@x.org"} : sender;
  out.tag = tag;
  out.note = std::move(note);
  return out;
}

// The summary stays empty, so elements() reports none for an answer made here.
AssistantAnswer answerOf(std::vector<Item> items) {
  AssistantAnswer answer;
  answer.items = std::move(items);
  return answer;
}

TEST(AnswerTexts, DateSpan) {
  struct Case {
    const char* name;
    std::vector<Date> dates;
    // A reference to one of the calendars at the top of the file, which outlive the table.
    const Calendar& calendar;
    std::optional<std::string> expected;
  };
  // Twenty hours before 21:26 is 01:26 on the same day, so the second case stays "Today", while a
  // full day back gives a date. The two-day cases list the later date first, to show that the
  // order of the items doesn't matter.
  const Case cases[] = {
      {"no items", {}, kUS, std::nullopt},
      {"all today", {kNow, kNow.adding(-3600), kNow.adding(-20 * 3600)}, kUS, "Today"},
      {"one earlier day", {daysAgo(26), daysAgo(26.1)}, kUS, "May 2"},
      {"yesterday alone is a date", {daysAgo(1)}, kUS, "May 27"},
      {"two days, in any order", {daysAgo(24), daysAgo(26)}, kUS, "May 2 \u2013 May 4"},
      {"British order", {daysAgo(24), daysAgo(26)}, kGB, "2 May \u2013 4 May"},
      {"across a year, never a year", {daysAgo(150), kNow}, kUS, "Dec 29 \u2013 May 28"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Item> items;
    // The position serves as the key and the tag is arbitrary, since dateSpan() reads nothing but
    // the dates.
    for (Date date : c.dates) items.push_back(item(std::to_string(items.size()), Tag::fyi, date));
    EXPECT_EQ(dateSpan(items, kNow, c.calendar), c.expected);
  }
}

TEST(AnswerTexts, ItemDateText) {
  // 21:26 today; yesterday and today show the time alone.
  EXPECT_EQ(itemDateText(kNow, kNow, kGB), "21:26");
  EXPECT_EQ(itemDateText(daysAgo(1), kNow, kGB), "21:26");
  // Two days before Thursday is Tuesday 26 May, shown by its weekday; 26 days before is 2 May, too
  // far back for a weekday.
  EXPECT_EQ(itemDateText(daysAgo(2), kNow, kGB), "Tue");
  EXPECT_EQ(itemDateText(daysAgo(26), kNow, kGB), "2 May");
}

TEST(AnswerTexts, StatChips) {
  using Chips = std::vector<Chip>;
  struct Case {
    const char* name;
    std::vector<Item> items;
    Chips expected;
  };
  // In the third case the promo item comes first but its chip third: the order is that of
  // statChips(), not of the items. Urgent and reply fall in one group and make "2 need you", and
  // the span runs from 26 to 24 days ago.
  const Case cases[] = {
      {"one item shows none", {item("a", Tag::urgent)}, {}},
      {"counts have no singular",
       {item("a", Tag::reply), item("b", Tag::fyi)},
       {{"danger", "1 need you"}, {"tertiary", "1 updates"}, {"calendar", "Today"}}},
      {"all three in order",
       {item("a", Tag::promo, daysAgo(26)), item("b", Tag::read, daysAgo(24)), item("c", Tag::urgent, daysAgo(24)),
        item("d", Tag::reply, daysAgo(24))},
       {{"danger", "2 need you"}, {"success", "1 worth a look"}, {"tertiary", "1 updates"}, {"calendar", "May 2 \u2013 May 4"}}},
      {"only updates",
       {item("a", Tag::fyi), item("b", Tag::promo), item("c", Tag::fyi)},
       {{"tertiary", "3 updates"}, {"calendar", "Today"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(statChips(answerOf(c.items), kNow, kUS), c.expected);
  }
}

TEST(AnswerTexts, ElementsPerTurnState) {
  // One item for each of the three groups, which also reaches the two items the chips need.
  const auto structured = answerOf({item("a", Tag::reply), item("b", Tag::read), item("c", Tag::fyi)});
  AssistantAnswer withSummary;
  withSummary.summary = "Nothing new.";
  struct Case {
    const char* name;
    std::string text;
    bool working;
    std::optional<std::string> error;
    bool latest;
    AssistantAnswer answer;
    // Flags a case doesn't name are false, and the whole struct is compared, so a part that
    // appears unasked fails the case.
    Elements expected;
  };
  // The text matters only as empty or not: elements() doesn't parse it, so "x" will do and the
  // parsed answer is given separately.
  const Case cases[] = {
      {"working, nothing yet", "", true, {}, true, {}, {.workingLine = true}},
      // Raw text without a summary yet already hides the working line.
      {"working with text", "SUMM", true, {}, true, {}, {}},
      {"working with items: no follow-ups yet", "x", true, {}, true, structured,
       {.chips = true, .needsYou = true, .worthReading = true, .updates = true}},
      {"finished, latest", "x", false, {}, true, structured,
       {.chips = true, .needsYou = true, .worthReading = true, .updates = true, .followUps = true}},
      {"finished, not latest", "x", false, {}, false, structured,
       {.chips = true, .needsYou = true, .worthReading = true, .updates = true}},
      {"finished without items", "x", false, {}, true, withSummary, {.summary = true}},
      {"failed before any text", "", false, "The model stopped.", true, {}, {.error = true}},
      {"failed after a summary", "x", false, "The model stopped.", true, withSummary, {.summary = true, .error = true}},
      {"one item: no chips", "x", false, {}, true, answerOf({item("a", Tag::read)}), {.worthReading = true, .followUps = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AssistantTurn turn{.role = AssistantTurn::Role::assistant, .text = c.text, .isWorking = c.working, .error = c.error};
    EXPECT_EQ(elements(turn, c.answer, c.latest), c.expected);
  }
}

TEST(AnswerTexts, FollowUps) {
  auto named = [](std::string name, std::string email) { return Address{std::move(name), std::move(email)}; };
  struct Case {
    const char* name;
    std::vector<Item> items;
    // In the order of the chips, and matched by position with the questions; the reply chip has an
    // empty question.
    std::vector<std::string> texts;
    std::vector<std::string> questions;
    std::string replyKey;  // the conversation the reply chip answers
  };
  // In the third case an urgent item comes before both reply items, yet the chip goes to "r1": the
  // search passes over urgent ones, which still count as needing the user. The two digest cases
  // sit on either side of the limit, with two and three updates.
  const Case cases[] = {
      {"nothing needs you", {item("a", Tag::read)}, {"Anything urgent?"}, {"Is anything urgent or waiting for my reply?"}, ""},
      {"only urgent: no reply chip", {item("a", Tag::urgent)}, {"Who hasn't replied to me?"}, {"Who hasn't replied to me?"}, ""},
      {"first reply item, first word of the name",
       {item("u", Tag::urgent), item("r1", Tag::reply, kNow, named("Priya Shah", "p@x.org")),
        item("r2", Tag::reply, kNow, named("Marco", "m@x.org"))},
       {"Reply to Priya", "Who hasn't replied to me?"},
       {"", "Who hasn't replied to me?"},
       "r1"},
      {"no name: the whole address", {item("r", Tag::reply, kNow, named("", "ben@example.com"))},
       {"Reply to ben@example.com", "Who hasn't replied to me?"}, {"", "Who hasn't replied to me?"}, "r"},
      {"a name of spaces: them", {item("r", Tag::reply, kNow, named("   ", "ben@example.com"))},
       {"Reply to them", "Who hasn't replied to me?"}, {"", "Who hasn't replied to me?"}, "r"},
      {"neither name nor address", {item("r", Tag::reply, kNow, named("", " "))},
       {"Reply to them", "Who hasn't replied to me?"}, {"", "Who hasn't replied to me?"}, "r"},
      {"two updates: no digest", {item("a", Tag::fyi), item("b", Tag::promo)}, {"Anything urgent?"},
       {"Is anything urgent or waiting for my reply?"}, ""},
      {"three updates: the digest",
       {item("a", Tag::fyi), item("b", Tag::promo), item("c", Tag::fyi)},
       {"Summarize the newsletters", "Anything urgent?"},
       {"Give me a digest of the newsletters and updates", "Is anything urgent or waiting for my reply?"},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> texts, questions;
    std::string replyKey;
    for (const auto& chip : followUps(answerOf(c.items))) {
      texts.push_back(chip.text);
      questions.push_back(chip.question);
      // Only the reply chip carries a conversation, so the key stays empty when there is no such
      // chip.
      if (chip.replyTo) replyKey = chip.replyTo->threadKey;
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(questions, c.questions);
    EXPECT_EQ(replyKey, c.replyKey);
  }
}

TEST(AnswerTexts, CardTexts) {
  Item untitled = item("a", Tag::reply, kNow, {"", "ops@x.org"}, "Asks for the numbers.");
  // Cleared afterwards, because item() always fills in a subject.
  untitled.thread.subject = "";
  EXPECT_EQ(subjectText(untitled.thread.subject), "(no subject)");
  // The two spaces are expected: the label uses the stored subject, here empty, between ": " and "
  // from ".
  EXPECT_EQ(cardAccessibleLabel(untitled), "Reply:  from ops@x.org. Asks for the numbers.");
  Item named = item("b", Tag::promo, kNow, {"The Fold", "hi@fold.news"});
  // Without a note the label still ends in ". ", with the space.
  EXPECT_EQ(cardAccessibleLabel(named), "Newsletter: Subject b from The Fold. ");
  EXPECT_EQ(tagLook(Tag::urgent).color, "danger");
  EXPECT_EQ(tagLook(Tag::reply).color, "accent");
  // Exact comparison of doubles works here because tagLook() returns the same literal, with no
  // arithmetic on it.
  EXPECT_EQ(tagLook(Tag::read).stripeOpacity, 0.85);
  EXPECT_EQ(tagLook(Tag::promo).stripeOpacity, 0.3);
}

TEST(AnswerTexts, UpdatesGroup) {
  // The tag and the date are fixed, since the names line depends only on the senders and their
  // order.
  auto from = [](std::string key, std::string name, std::string email) {
    return item(std::move(key), Tag::fyi, kNow, {std::move(name), std::move(email)});
  };
  struct Case {
    const char* name;
    std::vector<Item> items;
    std::string names;
  };
  // The last case has five items but four distinct names, so it ends in "and 1 more": the rest is
  // counted after repeats are dropped.
  const Case cases[] = {
      {"one", {from("a", "Figma", "f@x.org")}, "Figma"},
      {"the address without a name", {from("a", "", "news@x.org"), from("b", "Figma", "f@x.org")}, "news@x.org, Figma"},
      {"same name, two addresses, counts once",
       {from("a", "Linear", "a@linear.app"), from("b", "Linear", "b@linear.app"), from("c", "Figma", "f@x.org")},
       "Linear, Figma"},
      {"five names",
       {from("a", "A", "a@x"), from("b", "B", "b@x"), from("c", "C", "c@x"), from("d", "D", "d@x"), from("e", "E", "e@x")},
       "A, B, C and 2 more"},
      {"four names, repeats ignored",
       {from("a", "A", "a@x"), from("b", "A", "a@x"), from("c", "B", "b@x"), from("d", "C", "c@x"), from("e", "D", "d@x")},
       "A, B, C and 1 more"},
  };
  for (const auto& c : cases) EXPECT_EQ(senderNames(c.items), c.names) << c.name;

  const std::vector<Item> items = {from("a", "A", "a@x"), from("b", "B", "b@x"), from("c", "C", "c@x")};
  std::vector<std::string> left;
  // An id here is the account and the thread key joined by "|", so "a|b" takes out the second item
  // and the others keep their order.
  for (const auto& i : pending(items, {"a|b"})) left.push_back(i.id());
  EXPECT_EQ(left, (std::vector<std::string>{"a|a", "a|c"}));
  // With each item archived nothing is left, the state in which updatesStatus() is given false.
  EXPECT_TRUE(pending(items, {"a|a", "a|b", "a|c"}).empty());
  EXPECT_EQ(updatesTitle(1), "1 updates & newsletters");
  EXPECT_EQ(archiveAllTitle(2), "Archive all 2");
  EXPECT_EQ(updatesStatus(true), "Nothing here needs you.");
  EXPECT_EQ(updatesStatus(false), "All archived");
}

}  // namespace
}  // namespace quillmere::AnswerTexts
