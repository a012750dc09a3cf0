// The reader's decisions over a conversation's messages: who takes part,
// whom a reply goes to, the text to translate, the sign-in code, the empty
// state's line and the follow-up banner.
#include "models/reader/ReaderTexts.h"

#include <gtest/gtest.h>

#include "models/base/DateTexts.h"

namespace quillmere {
namespace {

using namespace ReaderTexts;

// The body stays unset here, as the participant and reply target cases go by sender, recipients
// and folder role.
MessageDetail from(std::string name, std::string email, FolderRole role = FolderRole::inbox) {
  MessageDetail message;
  message.from = {std::move(name), std::move(email)};
  message.folderRole = role;
  return message;
}

// Marks the body as loaded, without which signInCode finds nothing in the message, as the loading
// case below shows.
MessageDetail withBody(std::string text, std::string html = {}) {
  MessageDetail message;
  message.text = std::move(text);
  message.html = std::move(html);
  message.isBodyLoaded = true;
  return message;
}

// Up to three distinct senders are listed in full; from four on the line keeps the first two and
// counts the rest, so 4 senders give "and 2 others" and 10 give "and 8 others". A repeated sender
// counts once, at its first place: Ann, Bo, Ann, Cy is still a line of three.
TEST(ReaderTexts, ParticipantsLine) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> senders;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{{"Ann", "ann@x.org"}}, "Ann"},
      {{{"Ann", "ann@x.org"}, {"Bo", "bo@x.org"}, {"Ann", "ann@x.org"}, {"Cy", "cy@x.org"}}, "Ann, Bo, Cy"},
      {{{"Ann", "a@x"}, {"Bo", "b@x"}, {"Cy", "c@x"}, {"Di", "d@x"}}, "Ann, Bo and 2 others"},
      {{{"A", "a@x"}, {"B", "b@x"}, {"C", "c@x"}, {"D", "d@x"}, {"E", "e@x"}, {"F", "f@x"}, {"G", "g@x"}, {"H", "h@x"},
        {"I", "i@x"}, {"J", "j@x"}},
       "A, B and 8 others"},
      // Nameless shows the address, and counts apart from the named form.
      {{{"", "ann@x.org"}, {"Ann", "ann@x.org"}}, "ann@x.org, Ann"},
      // Exact comparison: case differs, two entries.
      {{{"ann", "a@x"}, {"Ann", "a@x"}}, "ann, Ann"},
  };
  for (const auto& c : cases) {
    std::vector<MessageDetail> messages;
    for (const auto& [name, email] : c.senders) messages.push_back(from(name, email));
    EXPECT_EQ(participantsLine(messages), c.line) << c.line;
  }
  // Zero and one both give an empty text, so a conversation of a single message shows no count.
  EXPECT_EQ(messageCountText(0), "");
  EXPECT_EQ(messageCountText(1), "");
  EXPECT_EQ(messageCountText(3), "3 messages");
}

TEST(ReaderTexts, ReplyTarget) {
  auto account = [](std::string address) {
    Account account;
    account.address = std::move(address);
    return account;
  };
  const std::vector<Account> accounts = {account("Me@Example.com"), account("me@work.example")};
  MessageDetail toPriya = from("", "me@example.com");
  // Two recipients, so that the expected "Priya" shows the first one is taken.
  toPriya.to = {{"Priya", "priya@x.org"}, {"Bo", "bo@x.org"}};
  MessageDetail toNameless = from("Me", "ME@example.com");
  toNameless.to = {{"", "nameless@x.org"}};
  struct Case {
    std::string label;
    std::vector<MessageDetail> messages;
    std::vector<Account> accounts;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"newest other sender", {from("Ann", "ann@x.org"), from("Bo", "bo@x.org"), from("", "me@example.com")}, accounts, "Bo"},
      {"nameless sender", {from("", "cy@x.org")}, accounts, "cy@x.org"},
      {"a draft at the end is skipped", {from("Ann", "ann@x.org"), from("Drafty", "drafty@x.org", FolderRole::drafts)},
       accounts, "Ann"},
      {"all mine: first To of the last", {from("", "me@work.example"), toPriya}, accounts, "Priya"},
      {"all mine, nameless recipient", {toNameless}, accounts, "nameless@x.org"},
      {"the fallback reads the last message, draft or not", {from("", "me@example.com"), [&] {
         // The draft comes from Ann, who is not one of the accounts. Were drafts not skipped in
         // the search for another sender, the answer would be "Ann"; "Zed" shows that the search
         // skips the draft while the fallback still reads its To line.
         MessageDetail draft = from("Ann", "ann@x.org", FolderRole::drafts);
         draft.to = {{"Zed", "zed@x.org"}};
         return draft;
       }()},
       accounts, "Zed"},
      {"no recipient", {from("", "me@example.com")}, accounts, "sender"},
      {"a sender without name or address", {from("", "")}, accounts, "sender"},
      {"no messages", {}, accounts, "sender"},
      {"no accounts: the last that is not a draft", {from("Ann", "ann@x.org"), from("", "me@example.com")}, {},
       "me@example.com"},
  };
  for (const auto& c : cases) EXPECT_EQ(replyTargetName(c.messages, c.accounts), c.name) << c.label;
}

TEST(ReaderTexts, TranslationText) {
  EXPECT_EQ(translationText({}), "");
  // The last message is the one translated, so "first" is absent. Lines that start with ">" go, at
  // either depth, while the blank line and the final newline stay.
  EXPECT_EQ(translationText({withBody("first"), withBody("Thanks!\n> quoted\n>> more\n\nSee you\n")}),
            "Thanks!\n\nSee you\n");
  // No text: the HTML's plain text.
  EXPECT_EQ(translationText({withBody("", "<p>Bonjour</p>")}), "Bonjour");
  // 8000 characters, not bytes.
  std::string long_;
  for (int i = 0; i < 9000; ++i) long_ += "\xC3\xA9";  // é
  // Each é takes two bytes in UTF-8: 18000 bytes go in, and 8000 characters come out as 16000
  // bytes. A cut by bytes would leave 8000.
  const std::string cut = translationText({withBody(long_)});
  EXPECT_EQ(cut.size(), 16000u);
  EXPECT_EQ(translationText({withBody(std::string(9000, 'a'))}), std::string(8000, 'a'));
}

TEST(ReaderTexts, SignInCodeOfTheLastLoadedMessage) {
  MessageDetail code = withBody("Your verification code is 482 913.");
  code.date = Date{1'000};
  // The code keeps its inner space as written in the mail, and carries the date of the message it
  // came from.
  EXPECT_EQ(signInCode({code}), (FoundCode{"482 913", Date{1'000}}));
  // Only the last message counts.
  EXPECT_EQ(signInCode({code, withBody("Thanks")}), std::nullopt);
  // Not before its body is there.
  MessageDetail loading = code;
  // The copy still holds the text with the code, so the flag alone accounts for the empty result.
  loading.isBodyLoaded = false;
  EXPECT_EQ(signInCode({loading}), std::nullopt);
  // The subject first; the HTML when there is no text.
  MessageDetail subject = withBody("", "<b>Your code: 111-222</b>");
  EXPECT_EQ(signInCode({subject})->code, "111-222");
  // The HTML still contains 111-222, so getting 7788 shows that the subject wins over the body.
  subject.subject = "Your login code is 7788";
  EXPECT_EQ(signInCode({subject})->code, "7788");
  EXPECT_EQ(signInCode({}), std::nullopt);
}

TEST(ReaderTexts, EmptyStateTexts) {
  EXPECT_EQ(emptyTitle(true), "Nothing to read here");
  EXPECT_EQ(emptyTitle(false), "No conversation selected");
  // At zero the folder's name is dropped and a fixed sentence takes its place.
  EXPECT_EQ(unreadLine(0, "Inbox"), "You're all caught up.");
  EXPECT_EQ(unreadLine(3, "Inbox"), "3 unread in Inbox");
  EXPECT_EQ(unreadLine(2, "Receipts"), "2 unread in Receipts");
}

TEST(ReaderTexts, FollowUpBannerIsDueFromItsMoment) {
  // Time zone, first weekday and locale are fixed, so the formatted reminder does not depend on
  // the machine running the test.
  const Calendar calendar("Europe/London", Calendar::kMonday, "en_GB");
  const Date now{1'780'000'000};
  FollowUp followUp;
  // The boundary is inclusive: a reminder set to exactly now is due, and one set 1 later is not.
  // Banner text and symbol switch at the same point.
  followUp.remindAt = now;
  EXPECT_TRUE(isDue(followUp, now));
  EXPECT_EQ(followUpText(followUp, now, calendar), "No reply yet. Time to follow up?");
  EXPECT_EQ(followUpSymbol(followUp, now), "bell.badge.fill");
  followUp.remindAt = now.adding(1);
  EXPECT_FALSE(isDue(followUp, now));
  EXPECT_EQ(followUpSymbol(followUp, now), "bell.fill");
  followUp.remindAt = now.adding(86400);
  // The expected line calls formatTimestamp itself, so this checks the words around the time and
  // leaves the time's format to its own tests.
  EXPECT_EQ(followUpText(followUp, now, calendar),
            "Reminder " + formatTimestamp(followUp.remindAt, now, calendar) + " if nobody replies");
}

}  // namespace
}  // namespace quillmere
