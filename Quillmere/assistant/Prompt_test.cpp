/*
 * Compares the prompt texts with complete expected strings, so any change in wording, punctuation,
 * order or line breaks fails a test. Everything is judged at the fixed time kNow with calendars in
 * UTC, which keeps the results independent of the machine's clock and zone. The helpers thread and
 * account build minimal model objects, and a test then sets only the fields its case depends on.
 * The later tests cover missing sources, the chat context and the cleaning of previews.
 */
#include "assistant/Prompt.h"

#include <gtest/gtest.h>

namespace quillmere::AssistantRules {
namespace {

// Saturday, 12 December 2026, 15:04 UTC.
const Date kNow = Date::fromUnix(1'797'076'800 + 3 * 3600 + 4 * 60);

TEST(AssistantPrompt, SystemPromptIsByteExact) {
  Calendar us("UTC", Calendar::kSunday, "en_US");
  const std::string instructions =
      ". You get a numbered list of the user's emails, each with its date. Use only those emails. Never invent senders, "
      "amounts, dates or weeks; if you mention a date, copy it from the list.\n\nReply in exactly this format, nothing "
      "else:\nSUMMARY: <one to three short sentences that answer the question, most important first>\n<email number> | "
      "<tag> | <a few words, in your own words, on why it matters or what to do>\n<email number> | <tag> | <...>\nWrite "
      "one line per email worth mentioning, most important first. Use the email's own number from the list, a different "
      "number on every line. Tags: urgent (security, money, deadlines, sign-in codes that are still valid), reply (a "
      "person is waiting for an answer), read (worth reading), fyi (notifications, receipts), promo (newsletters, "
      "marketing). Base every note on that email's subject and preview; don't copy these instructions.\nList at most 12 "
      "emails. Don't repeat the subject in the note. If the question isn't about the user's emails (like \"who are "
      "you\" or \"thanks\"), write only the SUMMARY line.";
  // Guards the expected copy itself: an edit made alike in both texts still fails here if it
  // alters the length.
  EXPECT_EQ(instructions.size(), 1040u);
  EXPECT_EQ(systemPrompt("Anna Berg", kNow, us),
            "You are the mail assistant inside Quillmere, the email app of Anna Berg. Today is Saturday, December 12, "
            "2026" + instructions);
  // An empty name falls back to "the user", and the British locale puts the day before the month
  // without commas.
  EXPECT_EQ(systemPrompt("", kNow, Calendar("UTC", Calendar::kMonday, "en_GB")),
            "You are the mail assistant inside Quillmere, the email app of the user. Today is Saturday, 12 December "
            "2026" + instructions);
}

// Gives a thread with one message and no recipients, dated minutesAgo before kNow. With 60 the
// date is 14:04, an hour before 15:04.
ThreadSummary thread(std::string account, std::string key, Address sender, std::string subject, std::string snippet,
                     double minutesAgo) {
  ThreadSummary t;
  t.accountID = std::move(account);
  t.threadKey = std::move(key);
  t.sender = std::move(sender);
  t.subject = std::move(subject);
  t.snippet = std::move(snippet);
  t.date = kNow.adding(-minutesAgo * 60);
  t.messageCount = 1;
  t.recipientsJSON = "[]";
  return t;
}

Account account(std::string id, std::string name, std::string address, std::vector<std::string> aliases = {}) {
  Account a;
  a.id = std::move(id);
  a.name = std::move(name);
  a.address = std::move(address);
  a.aliases = std::move(aliases);
  return a;
}

TEST(AssistantPrompt, EmailListLinesAndAttributes) {
  Calendar gb("UTC", Calendar::kMonday, "en_GB");
  auto dinner = thread("a", "1", {"Anna Berg", "anna@x.org"},
                       "Dinner", "See [image: logo] the [menu](https://x.org/m)\tat <https://x.org/a> now", 60);
  dinner.isUnread = true;
  dinner.isStarred = true;
  dinner.messageCount = 3;
  // Covers three fallbacks: no sender name, so the address appears twice; no subject; and a
  // snippet that cleans down to nothing, so no preview line follows. 24 * 60 minutes back gives
  // Friday at the same time.
  auto news = thread("a", "2", {"", "news@shop.example"}, "", " https://only.link [image: x] ", 24 * 60);
  auto mine = thread("b", "3", {"Me", "ALIAS@b.org"}, "Question", "", 120);
  // This thread and the next differ by one minute on either side of the limit: a code sent 19
  // minutes ago is still valid, one sent 20 minutes ago is old. The account id "zzz" belongs to no
  // account, so the entry has no account attribute.
  auto fresh = thread("zzz", "4", {"GitHub", "noreply@github.com"}, "Your code", "Your verification code is 482913", 19);
  auto stale = thread("a", "5", {"GitHub", "noreply@github.com"}, "Your code", "Your verification code is 482913", 20);
  // Bob must not show up in the expected text, because recipients matter only when the user is the
  // sender.
  stale.recipientsJSON = R"([{"name":"Bob","email":"bob@x.org"}])";
  auto toBob = thread("a", "6", {"", "me@a.org"}, "Hi", "", 180);
  // The first recipient has no name, so the address stands in for it; the second is never
  // mentioned.
  toBob.recipientsJSON = R"([{"name":"","email":"bob@x.org"},{"name":"Cy","email":"cy@x.org"}])";

  std::vector<Account> two = {account("a", "Work", "me@a.org"), account("b", "Home", "me@b.org", {"Alias@B.org"})};
  // A thread's id is its account id and key joined by "|", so these name dinner and mine.
  std::set<std::string> people = {"a|1", "b|3"};
  std::string list = emailList("What's new?", {dinner, news, mine, fresh, stale, toBob}, people, {}, two, kNow, gb);
  EXPECT_EQ(list,
            "The user's emails:\n"
            "[1] From Anna Berg <anna@x.org>: \"Dinner\" (Sat, 12 Dec, 14:04, unread, from a person, starred, 3 messages, account: Work)\n"
            "    See the menu at now\n"
            "[2] From news@shop.example <news@shop.example>: \"(no subject)\" (Fri, 11 Dec, 15:04, read, automated: newsletter or notification, account: Work)\n"
            "[3] From Me <ALIAS@b.org>: \"Question\" (Sat, 12 Dec, 13:04, read, from a person, account: Home, you wrote last, to someone, no reply yet)\n"
            "[4] From GitHub <noreply@github.com>: \"Your code\" (Sat, 12 Dec, 14:45, read, automated: newsletter or notification, sign-in code sent minutes ago, still valid)\n"
            "    Your verification code is 482913\n"
            "[5] From GitHub <noreply@github.com>: \"Your code\" (Sat, 12 Dec, 14:44, read, automated: newsletter or notification, old sign-in code, expired and probably already used: not important, account: Work)\n"
            "    Your verification code is 482913\n"
            "[6] From me@a.org <me@a.org>: \"Hi\" (Sat, 12 Dec, 12:04, read, automated: newsletter or notification, account: Work, you wrote last, to bob@x.org, no reply yet)\n"
            "\n"
            "Question: What's new?");

  // One account: no account attribute.
  std::string single = emailList("q", {news}, {}, {}, {account("a", "Work", "me@a.org")}, kNow, gb);
  EXPECT_EQ(single,
            "The user's emails:\n"
            "[1] From news@shop.example <news@shop.example>: \"(no subject)\" (Fri, 11 Dec, 15:04, read, automated: newsletter or notification)\n"
            "\nQuestion: q");
}

TEST(AssistantPrompt, NoSourcesAndChatContext) {
  Calendar gb("UTC", Calendar::kMonday, "en_GB");
  EXPECT_EQ(emailList("Hi", {}, {}, {}, {}, kNow, gb), "The user's emails:\n(No emails matched.)\n\nQuestion: Hi");

  // The fixed part has 37 characters, so the whole is 637 long and the cut at 500 keeps 463 of the
  // x's. It is plain ASCII, which lets substr, counting bytes, stand for a cut by characters. The
  // line break inside the answer is kept.
  std::string longAnswer = "SUMMARY: Two things.\n1 | reply | Anna" + std::string(600, 'x');
  std::vector<ChatLine> turns = {{true, "first question"}, {false, "first answer"}, {true, "second question"}, {false, longAnswer}};
  // Of the four turns only the last two are quoted, in their original order.
  EXPECT_EQ(emailList("Next?", {}, {}, turns, {}, kNow, gb),
            "The user's emails:\n(No emails matched.)\n\nEarlier in this chat:\nUser: second question\nYou: " +
                longAnswer.substr(0, 500) + "\n\nQuestion: Next?");

  // An answer that failed without text is left out.
  std::vector<ChatLine> failed = {{true, "why?"}, {false, ""}};
  EXPECT_EQ(emailList("Again", {}, {}, failed, {}, kNow, gb),
            "The user's emails:\n(No emails matched.)\n\nEarlier in this chat:\nUser: why?\n\nQuestion: Again");
}

TEST(AssistantPrompt, CleanText) {
  // The second row pins how a link target is matched: it ends at the first closing parenthesis, so
  // "p?a=(1))" leaves one behind. The limit counts characters as a reader sees them: "e" with a
  // combining accent is two code points but counts once, so a limit of 2 keeps two accented
  // letters. An invalid byte turns into U+FFFD, and a no-break space collapses like other white
  // space.
  const std::tuple<const char*, size_t, const char*> cases[] = {
      {"[image: logo] https://a.example/x <http://b.example>", 160, ""},
      {"Read [the post](https://blog.example/p?a=(1)) now", 160, "Read the post) now"},
      {"  many \n\n\t spaces\u00a0here  ", 160, "many spaces here"},
      {"[not a link] stays [x]", 160, "[not a link] stays [x]"},
      {"abcdefghij", 4, "abcd"},
      {"e\u0301e\u0301e\u0301", 2, "e\u0301e\u0301"},
      {"bad \xFF byte", 160, "bad \xEF\xBF\xBD byte"},
  };
  for (const auto& [text, limit, expected] : cases) EXPECT_EQ(cleanText(text, limit), expected) << text;
}

}  // namespace
}  // namespace quillmere::AssistantRules
