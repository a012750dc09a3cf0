/*
 * Checks how a model's reply text becomes a summary, a list of tagged items and a structured flag,
 * and how sign-in codes age. Several tests parse against the same six conversations from
 * sources(), dated relative to the fixed time kNow, so results do not depend on the clock. Table
 * rows hold a reply and what it must give; expectItems() then compares items one by one and looks
 * each thread up again by its number. Changing a conversation's place, unread flag, age or wording
 * in sources() therefore shifts expectations across many tests. Tests about ties and letter case
 * bring their own small lists.
 */
#include "text/AssistantAnswer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quillmere {
namespace {

using Tag = AssistantAnswer::Tag;

// A fixed now lets the code tests hit the lifetime limit to the second, which the real clock would
// not allow.
const Date kNow = Date::fromUnix(1'800'000'000);

// Builds a conversation with the defaults read and one hour old. At 3600 seconds a code in it
// would already be stale, as codeLifetime is 1200, so a test that wants a live code must pass a
// smaller age.
ThreadSummary thread(std::string key, std::string name, std::string email, std::string subject, std::string snippet,
                     bool unread = false, double ageSeconds = 3600) {
  ThreadSummary t;
  t.accountID = "acct";
  t.threadKey = std::move(key);
  t.sender = Address{std::move(name), std::move(email)};
  t.subject = std::move(subject);
  t.snippet = std::move(snippet);
  t.isUnread = unread;
  t.date = kNow.adding(-ageSeconds);
  t.messageCount = 1;
  return t;
}

// Six sources: a person, a bank, a newsletter, a fresh code, an old code, a read notification.
std::vector<ThreadSummary> sources() {
  // The key must be "t" plus the place in the list, since expectItems() derives the id from the
  // number. The unread flag matters too: an unknown tag word on unread t1 becomes read, while on
  // t3, which is read, it becomes fyi. At 300 seconds t4's code is live; at 1800 the one in t5 is
  // stale.
  return {
      thread("t1", "Anna Berg", "anna@example.com", "Dinner on Friday", "Shall we book the Italian restaurant downtown?", true),
      thread("t2", "Acme Bank", "alerts@acmebank.com", "Your statement is ready",
             "Your monthly statement for account ending 1234 is available"),
      thread("t3", "Weekly Science", "news@weekly.example", "This week in science", "Telescopes, quasars and more"),
      thread("t4", "GitHub", "noreply@github.com", "Your sign-in code", "Your verification code is 482913", false, 300),
      thread("t5", "Shop", "login@shop.example", "Login code", "Your verification code is 771204", true, 1800),
      thread("t6", "", "receipts@store.example", "Receipt for order 5521", "Thanks for shopping with us"),
  };
}

// A row that leaves out code still checks it: the default demands that the item carries no code.
struct ExpectedItem {
  int number;
  Tag tag;
  std::string note;
  std::optional<std::string> code = std::nullopt;
};

// Works only for answers parsed against sources(), because it fetches the expected thread from a
// fresh copy of that list. The size check comes first so that the loop cannot index past the
// shorter list; ASSERT_EQ leaves just this helper, and the calling test goes on.
void expectItems(const AssistantAnswer& answer, const std::vector<ExpectedItem>& expected, const std::string& context) {
  ASSERT_EQ(answer.items.size(), expected.size()) << context;
  auto all = sources();
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& item = answer.items[i];
    EXPECT_EQ(item.number, expected[i].number) << context << " item " << i;
    EXPECT_EQ(item.tag, expected[i].tag) << context << " item " << i;
    EXPECT_EQ(item.note, expected[i].note) << context << " item " << i;
    EXPECT_EQ(item.code, expected[i].code) << context << " item " << i;
    // Numbers count from 1 and the vector from 0, so item 3 must hold all[2], whose key is "t3".
    EXPECT_EQ(item.thread, all[item.number - 1]) << context << " item " << i;
    EXPECT_EQ(item.id(), "acct|t" + std::to_string(item.number));
  }
}

TEST(AssistantAnswer, ParsesRepliesInLineFormatAndLooseVariants) {
  struct Case {
    std::string text;
    std::string summary;
    std::vector<ExpectedItem> items;
    bool structured;
  };
  // Columns are the reply, its summary, its items and whether it counts as structured. A label
  // alone is enough for structured, as is an item line; plain prose and dropped "items" headings
  // are not.
  const Case cases[] = {
      {"", "", {}, false},
      {"  \n\t\n", "", {}, false},
      {"Hello there!\n\n  How can I help?  \n", "Hello there!\nHow can I help?", {}, false},
      {"SUMMARY: Anna wrote about Friday [1].\n1 | reply | Anna asks about dinner\n2 | read | Check the balance",
       "Anna wrote about Friday [1].",
       {{1, Tag::reply, "Anna asks about dinner"}, {2, Tag::read, "Check the balance"}},
       true},
      // Labels: any case, bold, hyphen or en dash; an em dash is not a label.
      {"**Summary**: Bold label", "Bold label", {}, true},
      {"** SUMMARY ** - hyphen", "hyphen", {}, true},
      {"summary \xE2\x80\x93 en dash", "en dash", {}, true},
      {"Summary \xE2\x80\x94 em dash", "Summary \xE2\x80\x94 em dash", {}, false},
      {"SUMMARY:\nSUMMARY: second", "second", {}, true},
      // Bullets, brackets and separators.
      {"- [1] : Reply (soon) : Anna asks about dinner", "", {{1, Tag::reply, "Anna asks about dinner"}}, true},
      {"\xE2\x80\xA2 2 \xE2\x80\x93 fyi/receipt \xE2\x80\x94 Balance is out", "", {{2, Tag::fyi, "Balance is out"}}, true},
      {"* [3]| Worth Reading |Quasars", "", {{3, Tag::read, "Quasars"}}, true},
      {"3|newsletters|Quasars", "", {{3, Tag::promo, "Quasars"}}, true},
      // A tag word outside the table falls back by the unread flag.
      {"1 | later | Dinner talk\n3 | later | Quasars", "", {{1, Tag::read, "Dinner talk"}, {3, Tag::fyi, "Quasars"}}, true},
      // Lines that only say "items" are dropped.
      {"Items:\n**Items**\n## ITEMS\nitems list", "items list", {}, false},
      // A note that only repeats the subject or the sender is emptied.
      {"1 | reply | \"dinner on friday.\"\n2 | fyi | \xE2\x80\x9C" "Acme Bank\xE2\x80\x9D", "",
       {{1, Tag::reply, ""}, {2, Tag::fyi, ""}}, true},
      // Non-ASCII digits are no number: the line is summary text.
      {"\xD9\xA1 | reply | Arabic one", "\xD9\xA1 | reply | Arabic one", {}, false},
      // Carriage returns are removed.
      {"SUMMARY: a\r\n1 | reply | b\r", "a", {{1, Tag::reply, "b"}}, true},
  };
  // The reply text goes along as the failure message, as it is what identifies a row.
  for (const auto& c : cases) {
    auto answer = AssistantAnswer::parse(c.text, sources(), kNow);
    EXPECT_EQ(answer.summary, c.summary) << c.text;
    EXPECT_EQ(answer.isStructured, c.structured) << c.text;
    expectItems(answer, c.items, c.text);
  }
}

// Covers the cases where the written number cannot be taken as it stands, or where the note speaks
// for another source. The note is then compared with the sources, and the line is kept under a new
// number or dropped.
TEST(AssistantAnswer, ResolvesRepeatedAndOutOfRangeNumbersByTheirNotes) {
  struct Case {
    std::string text;
    std::vector<ExpectedItem> items;
  };
  const Case cases[] = {
      // A repeated number moves to the source its note fits.
      {"1 | reply | Anna asks\n1 | fyi | Your statement is ready from Acme Bank",
       {{1, Tag::reply, "Anna asks"}, {2, Tag::fyi, "Your statement is ready from Acme Bank"}}},
      // Out of range, 0 included: re-resolved, or dropped when nothing scores 4.
      {"9 | fyi | The science of telescopes this week", {{3, Tag::fyi, "The science of telescopes this week"}}},
      {"0 | reply | Dinner on Friday with Anna Berg", {{1, Tag::reply, "Dinner on Friday with Anna Berg"}}},
      {"9 | fyi | nothing in common", {}},
      {"1 | reply | a\n1 | reply | nothing in common", {{1, Tag::reply, "a"}}},
      // A free number stays unless another fits by at least 6 and 4 more.
      {"3 | read | Anna Berg about Dinner on Friday", {{1, Tag::read, "Anna Berg about Dinner on Friday"}}},
      {"3 | read | Friday dinner", {{3, Tag::read, "Friday dinner"}}},
      // The better fit is taken only among numbers not yet used.
      {"1 | reply | a\n3 | read | Anna Berg about Dinner on Friday", {{1, Tag::reply, "a"}, {3, Tag::read, "Anna Berg about Dinner on Friday"}}},
  };
  // The flag must be true even for the row that ends with no items: a line in the format shows the
  // format although its number leads nowhere.
  for (const auto& c : cases) {
    auto answer = AssistantAnswer::parse(c.text, sources(), kNow);
    EXPECT_TRUE(answer.isStructured) << c.text;
    expectItems(answer, c.items, c.text);
  }
}

TEST(AssistantAnswer, EqualBestScoresGoToTheLowerNumber) {
  // Both subjects are the same and 7 lies outside a list of two, so the note alone has to choose
  // and fits both equally. The tie must go to 1, which keeps the result independent of anything
  // but list order.
  std::vector<ThreadSummary> twins = {thread("a", "X", "x@a.example", "Quarterly report", "s"),
                                      thread("b", "Y", "y@b.example", "Quarterly report", "s")};
  auto answer = AssistantAnswer::parse("7 | fyi | about the quarterly report", twins, kNow);
  ASSERT_EQ(answer.items.size(), 1u);
  EXPECT_EQ(answer.items[0].number, 1);
}

TEST(AssistantAnswer, NotesMatchAcrossLetterCase) {
  // Umlauts make sure that case is folded beyond ASCII: "MÄRZ" in a note has to meet "März" in a
  // subject.
  std::vector<ThreadSummary> german = {thread("a", "Büro", "buero@a.example", "Termin morgen", "s"),
                                       thread("b", "Ämter", "amt@b.example", "Rechnung für März", "Überweisung bis Freitag")};
  // Number 0 resolves to source 2 through its subject. The second line's "ÜBERWEISUNG" occurs only
  // in source 2, which is taken by then, so a single item remains.
  auto answer = AssistantAnswer::parse("0 | fyi | RECHNUNG FÜR MÄRZ, bitte\n9 | read | die ÜBERWEISUNG", german, kNow);
  ASSERT_EQ(answer.items.size(), 1u);
  EXPECT_EQ(answer.items[0].number, 2);
  // The note names both senders, and the lower number is expected.
  EXPECT_EQ(AssistantAnswer::parse("7 | fyi | Nachricht von ÄMTER und Büro", german, kNow).items.at(0).number, 1);
}

TEST(AssistantAnswer, WithoutSourcesItemLinesAreDroppedButShowTheFormat) {
  auto answer = AssistantAnswer::parse("1 | reply | Anna\n2 | fyi | bank", {}, kNow);
  EXPECT_TRUE(answer.items.empty());
  EXPECT_TRUE(answer.isStructured);
  EXPECT_EQ(answer.summary, "");
}

// Without item lines, the "[n]" marks in prose supply the items, in order of first mention and
// once per source: 1, 2, then 3, with the later [1] and [2] adding nothing. Tags come from the
// unread flag, so 1 is read and the others fyi.
TEST(AssistantAnswer, CitationsInProseBecomeItems) {
  auto answer = AssistantAnswer::parse(
      "Anna wants dinner [1], and your bank wrote [2].\nAlso see [9] and [1]. Old news, [3] [2]", sources(), kNow);
  EXPECT_TRUE(answer.isStructured);
  expectItems(answer, {{1, Tag::read, ""}, {2, Tag::fyi, ""}, {3, Tag::fyi, ""}}, "citations");
  // Marks leave the summary together with the space before them, and [9] goes too although it
  // names no source. The comma before the last marks also disappears, so "Old news, [3] [2]" ends
  // as "Old news".
  EXPECT_EQ(answer.summary, "Anna wants dinner, and your bank wrote.\nAlso see and. Old news");

  // None of these numbers is in 1 to 6, so the text counts as plain prose and the marks stay in
  // the summary.
  auto none = AssistantAnswer::parse("Nothing here [7] [0] [123]", sources(), kNow);
  EXPECT_FALSE(none.isStructured);
  EXPECT_TRUE(none.items.empty());
  EXPECT_EQ(none.summary, "Nothing here [7] [0] [123]");

  // A structured reply keeps its marks.
  auto kept = AssistantAnswer::parse("SUMMARY: See [1].\n2 | fyi | bank", sources(), kNow);
  EXPECT_EQ(kept.summary, "See [1].");
}

TEST(AssistantAnswer, CodePassJudgesCodesByAge) {
  // 4 holds a code from 5 minutes ago, 5 one from 30 minutes ago.
  auto answer = AssistantAnswer::parse("4 | promo | GitHub code\n5 | urgent | Log in now\n4 | read | x", sources(), kNow);
  expectItems(answer, {{4, Tag::urgent, "GitHub code", "482913"}, {5, Tag::fyi, "Old sign-in code, probably already used"}},
              "codes");

  auto all = sources();
  // Probes both sides of the limit: at an age of exactly 1200 seconds the code is stale, at 1199
  // it is live. The two functions must give opposite answers for a thread that holds a code.
  auto atLimit = all[3];
  atLimit.date = kNow.adding(-AssistantAnswer::codeLifetime);
  EXPECT_EQ(AssistantAnswer::liveCode(atLimit, kNow), std::nullopt);
  EXPECT_TRUE(AssistantAnswer::hasStaleCode(atLimit, kNow));
  atLimit.date = kNow.adding(-AssistantAnswer::codeLifetime + 1);
  EXPECT_EQ(AssistantAnswer::liveCode(atLimit, kNow), "482913");
  EXPECT_FALSE(AssistantAnswer::hasStaleCode(atLimit, kNow));
  // A conversation without a code is not stale however much time passes, so hasStaleCode() is more
  // than the negation of liveCode().
  EXPECT_FALSE(AssistantAnswer::hasStaleCode(all[0], kNow.adding(99999)));

  // A citation of a fresh code is urgent too.
  auto cited = AssistantAnswer::parse("Your code is in [4].", sources(), kNow);
  expectItems(cited, {{4, Tag::urgent, "", "482913"}}, "cited code");
}

TEST(AssistantAnswer, LooseTagWords) {
  // Extra words in brackets or after a slash do not hinder a match, but a phrase must match
  // exactly: "Worth Reading" is known, while the same words with two spaces between them are not.
  const std::pair<const char*, std::optional<Tag>> cases[] = {
      {"reply (when you can)", Tag::reply}, {"fyi/receipt", Tag::fyi},   {"Worth Reading", Tag::read},
      {"newsletters", Tag::promo},          {"later", std::nullopt},     {"URGENT!", Tag::urgent},
      {"(action", Tag::reply},              {",,,", std::nullopt},       {"ad", Tag::promo},
      {"  info.", Tag::fyi},                {"", std::nullopt},          {"worth  reading", std::nullopt},
      // Punctuation goes from the ends, symbols stay; in any script.
      {"**reply**", Tag::reply},            {"$promo", std::nullopt},    {"\xC2\xABUrgent\xC2\xBB", Tag::urgent},
      {"\xC2\xA1" "FYI (\xC3\xA9t\xC3\xA9)", Tag::fyi},
  };
  for (const auto& [word, tag] : cases) EXPECT_EQ(AssistantAnswer::looseTag(word), tag) << word;
  // Reads each raw value back to its own tag, so a tag added to the enum and EnumCases but unknown
  // to looseTag() fails here.
  for (Tag tag : allCases<Tag>()) EXPECT_EQ(AssistantAnswer::looseTag(rawValue(tag)), tag);
  EXPECT_EQ(title(Tag::promo), "Newsletter");
  EXPECT_EQ(title(Tag::fyi), "FYI");
}

TEST(AssistantAnswer, GroupsKeepOrderAndHoldEveryItemOnce) {
  // The tags are deliberately out of group order. Reply on 1 comes before urgent on 4, and
  // needsYou() must keep them so instead of sorting urgent first.
  auto answer = AssistantAnswer::parse("3 | promo | q\n1 | reply | a\n2 | read | b\n6 | fyi | c\n4 | urgent | d", sources(), kNow);
  std::vector<int> needs, reading, updates;
  for (const auto& item : answer.needsYou()) needs.push_back(item.number);
  for (const auto& item : answer.worthReading()) reading.push_back(item.number);
  for (const auto& item : answer.updates()) updates.push_back(item.number);
  EXPECT_EQ(needs, (std::vector<int>{1, 4}));
  EXPECT_EQ(reading, (std::vector<int>{2}));
  EXPECT_EQ(updates, (std::vector<int>{3, 6}));
}

TEST(AssistantAnswer, BadInputGivesAnAnswerQuickly) {
  EXPECT_EQ(AssistantAnswer::parse("\r", sources(), kNow), AssistantAnswer{});
  // Each broken piece turns into one U+FFFD: \xFF and the cut-off \xC3 give two in the summary,
  // and the unfinished pair \xE2\x82 gives a single one as the note.
  auto invalid = AssistantAnswer::parse("SUMMARY: bad \xFF\xC3 bytes\n1 | reply | \xE2\x82", sources(), kNow);
  EXPECT_EQ(invalid.summary, "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");
  ASSERT_EQ(invalid.items.size(), 1u);
  EXPECT_EQ(invalid.items[0].note, "\xEF\xBF\xBD");

  // Long runs of non-breaking spaces, which the patterns' space classes take
  // but the line trim does not, and a megabyte of mixed text.
  std::string spaces;
  for (int i = 0; i < 200'000; ++i) spaces += "\xC2\xA0";
  std::string huge;
  while (huge.size() < 1'000'000) huge += "1 | reply | Anna asks about dinner on Friday [2],\t see [1]\nplain line\n";
  // A steady clock is used so that a change of system time cannot disturb the measurement. The
  // generous 20 seconds cover all five texts and are meant to catch running time that explodes
  // with length, not small slowdowns.
  auto start = std::chrono::steady_clock::now();
  for (const auto& text : {spaces + "summary" + spaces + "x", "summary" + spaces + ":", "a" + spaces + ", [1]" + spaces,
                           spaces + "12" + spaces + "|" + spaces, huge}) {
    auto answer = AssistantAnswer::parse(text, sources(), kNow);
    // A source is listed at most once, so even thousands of repeated lines cannot give more than
    // six items.
    EXPECT_LE(answer.items.size(), sources().size());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // The input has two runs of spaces around the mark and the expected summary one: the mark takes
  // its comma and a single run with it.
  auto cited = AssistantAnswer::parse("a" + spaces + ", [1]" + spaces + "b", sources(), kNow);
  EXPECT_EQ(cited.summary, "a" + spaces + "b");
}

}  // namespace
}  // namespace quillmere
