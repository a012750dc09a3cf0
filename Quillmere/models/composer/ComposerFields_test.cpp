/*
 * Checks the composer's field rules mostly through tables of cases: each test lists inputs with
 * the exact result wanted and runs the function over them in one loop. The recipients texts go
 * through the real Address::parseList, and the accounts through the real sendingAddresses(), so a
 * change in either can fail these tests as well. Two tests build lists of hundreds or thousands of
 * recipients, where the results are known from the count alone. Nothing is shared between the
 * tests.
 */
#include <gtest/gtest.h>

#include "models/composer/ComposerFields.h"

namespace quillmere {
namespace {

using namespace ComposerFields;

// Builds an account from just the fields the From rules read; whatever else Account holds keeps
// its default.
Account account(std::string id, std::string name, std::string address, std::vector<std::string> aliases = {},
                Provider provider = Provider::imap) {
  Account made;
  made.id = std::move(id);
  made.name = std::move(name);
  made.address = std::move(address);
  made.aliases = std::move(aliases);
  made.provider = provider;
  return made;
}

TEST(ComposerFields, SplitRecipients) {
  struct Case {
    std::string text;
    std::vector<std::string> entries;
  };
  // In ", ;" the comma ends an empty piece, which is dropped, while the blank between the two
  // separators is a piece of its own and stays. A carriage return is no separator, so it remains
  // at the end of its entry, and a comma inside quotes cuts like any other.
  const std::vector<Case> cases = {
      {"a@x.org;;b@y.org\n", {"a@x.org", "b@y.org"}},
      {", ;", {" "}},
      {"", {}},
      {"Ann <a@x.org>, b@y.org", {"Ann <a@x.org>", " b@y.org"}},
      {"\"Doe, Jane\" <j@x.org>", {"\"Doe", " Jane\" <j@x.org>"}},
      {"a@x.org\r\nb@y.org", {"a@x.org\r", "b@y.org"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitRecipients(c.text), c.entries) << c.text;
}

TEST(ComposerFields, FromChoicesAndItems) {
  const Account plain = account("a", "Work", "me@work.com");
  // Two of the four aliases are there to be left out: one repeats the account's own address in
  // capitals, the other is empty. With the own address first, three sending addresses remain, as
  // the expected items below show.
  const Account aliased = account("b", "Home", "me@home.org", {"ME@HOME.ORG", "", "alias@home.org", "second@home.org"});
  EXPECT_FALSE(hasFromChoices({}));
  EXPECT_FALSE(hasFromChoices({plain}));
  // The one alias is the account's own address in other letters, so there is a single address to
  // send from and nothing to choose.
  EXPECT_FALSE(hasFromChoices({account("c", "C", "c@x.org", {"C@X.ORG"})}));
  EXPECT_TRUE(hasFromChoices({aliased}));
  EXPECT_TRUE(hasFromChoices({plain, account("d", "D", "d@x.org")}));

  // isCurrent is left at its default of false in each item. That fits the call below, whose empty
  // account id matches neither account, so that only order, addresses and titles are compared.
  const std::vector<FromItem> expected = {
      {"a", "me@work.com", "Work  me@work.com"},
      {"b", "me@home.org", "Home  me@home.org"},
      {"b", "alias@home.org", "Home  alias@home.org"},
      {"b", "second@home.org", "Home  second@home.org"},
  };
  EXPECT_EQ(fromItems({plain, aliased}, "", std::nullopt), expected);

  // The address the draft goes out from is marked, and only that one.
  struct Case {
    std::string accountID;
    std::optional<std::string> fromAddress;
    // The index in the combined list of four items: 0 is the first account's address, 1 to 3
    // belong to the second. Nothing here means that no item may be marked.
    std::optional<size_t> marked;
  };
  const Case cases[] = {
      {"a", std::nullopt, 0},
      {"b", std::nullopt, 1},
      {"b", "alias@home.org", 2},
      {"b", "me@work.com", std::nullopt},  // not one of the account's
      {"gone", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto items = fromItems({plain, aliased}, c.accountID, c.fromAddress);
    // An empty optional is unequal to every index, so the cases without a marked item require
    // isCurrent to be false throughout.
    for (size_t i = 0; i < items.size(); ++i)
      EXPECT_EQ(items[i].isCurrent, c.marked == i) << c.accountID << " " << c.fromAddress.value_or("-") << " " << i;
  }
}

TEST(ComposerFields, SelectFromComparesExactly) {
  const Account home = account("b", "Home", "me@home.org", {"alias@home.org"});
  struct Case {
    std::string address;
    std::optional<std::string> fromAddress;
  };
  const std::vector<Case> cases = {
      {"me@home.org", std::nullopt},
      {"alias@home.org", "alias@home.org"},
      {"Me@Home.org", "Me@Home.org"},
  };
  // The parentheses around FromChoice are needed: the preprocessor doesn't treat braces as
  // grouping and would take the comma inside them for the start of another macro argument.
  for (const auto& c : cases) EXPECT_EQ(selectFrom(home, c.address), (FromChoice{"b", c.fromAddress})) << c.address;
}

TEST(ComposerFields, FromLabel) {
  // Uses a provider other than the label's default; with an imap account a label that never copied
  // the provider would pass unnoticed.
  const Account gmail = account("g", "Mail", "me@gmail.com", {"alias@gmail.com"}, Provider::gmail);
  struct Case {
    std::optional<Account> account;
    std::optional<std::string> fromAddress;
    FromLabel label;
  };
  const std::vector<Case> cases = {
      {gmail, std::nullopt, {true, Provider::gmail, "me@gmail.com"}},
      {gmail, "alias@gmail.com", {true, Provider::gmail, "alias@gmail.com"}},
      // The account was removed: no logo, and only an alias names a sender.
      {std::nullopt, std::nullopt, {false, Provider::imap, ""}},
      {std::nullopt, "old@alias.org", {false, Provider::imap, "old@alias.org"}},
  };
  for (const auto& c : cases) EXPECT_EQ(fromLabel(c.account, c.fromAddress), c.label);
}

TEST(ComposerFields, RecipientAvatars) {
  struct Case {
    std::string to;
    size_t shown;
    std::string overflow;
    std::string help;
    std::string accessible;
  };
  // The text that is no address yields no recipient, so the third case has five: three are shown
  // and 5 - 3 = 2 make the overflow, while both texts list all five. The names written as byte
  // escapes check that text outside ASCII comes through unchanged.
  const std::vector<Case> cases = {
      {"", 0, "", "", "Sending to "},
      {"Jane Doe <jane@x.org>, bob@y.org", 2, "", "Jane Doe <jane@x.org>\nbob@y.org", "Sending to Jane Doe, bob@y.org"},
      {"a@x.org, b@x.org, not an address, c@x.org, d@x.org, e@x.org", 3, "+2",
       "a@x.org\nb@x.org\nc@x.org\nd@x.org\ne@x.org", "Sending to a@x.org, b@x.org, c@x.org, d@x.org, e@x.org"},
      {"\xD7\x93\xD7\xA0\xD7\x94 <dana@x.il>, \xF0\x9F\x98\x80 <smile@x.org>", 2, "",
       "\xD7\x93\xD7\xA0\xD7\x94 <dana@x.il>\n\xF0\x9F\x98\x80 <smile@x.org>",
       "Sending to \xD7\x93\xD7\xA0\xD7\x94, \xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    auto avatars = recipientAvatars(Address::parseList(c.to));
    EXPECT_EQ(avatars.shown.size(), c.shown) << c.to;
    EXPECT_EQ(avatars.overflow, c.overflow) << c.to;
    EXPECT_EQ(avatars.help, c.help) << c.to;
    EXPECT_EQ(avatars.accessibleName, c.accessible) << c.to;
  }
}

TEST(ComposerFields, ManyRecipients) {
  std::string to;
  // Each entry ends in a comma, the last one too, and that adds no recipient: 500 - 3 gives the
  // "+497" below. The first name is "Person 0", of which the placeholder keeps the part before the
  // blank.
  for (int i = 0; i < 500; ++i) to += "Person " + std::to_string(i) + " <p" + std::to_string(i) + "@x.org>, ";
  auto avatars = recipientAvatars(Address::parseList(to));
  EXPECT_EQ(avatars.shown.size(), 3u);
  EXPECT_EQ(avatars.overflow, "+497");
  EXPECT_EQ(bodyPlaceholder(to), "Write to Person\u2026");
}

TEST(ComposerFields, RecipientNamesForSpelling) {
  struct Case {
    std::string to, cc, bcc;
    std::vector<std::string> names;
  };
  // In the third case the same address stands in To and Bcc but gives "bob" once. It has no
  // display name, and the empty name is skipped instead of being listed.
  const std::vector<Case> cases = {
      {"", "", "", {}},
      {"Priya Shah <priya@northwindlabs.com>", "", "", {"Priya Shah", "priya"}},
      {"bob@y.org", "Jane Doe <jane.doe@x.org>", "bob@y.org; Zoë <zoe@z.org>", {"bob", "Jane Doe", "jane.doe", "Zoë", "zoe"}},
      {"not an address", "", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(recipientNames(c.to, c.cc, c.bcc), c.names) << c.to;
}

TEST(ComposerFields, BodyPlaceholder) {
  struct Case {
    std::string to;
    std::string placeholder;
  };
  // Blanks before the name and between its words must not end up in the placeholder, nor make the
  // first word empty. An address without a name is used whole, unlike in the spelling names, where
  // it is cut at the "@".
  const std::vector<Case> cases = {
      {"", "Write your message\u2026"},
      {"no address here", "Write your message\u2026"},
      {"Jane Doe <jane@x.org>", "Write to Jane\u2026"},
      {"bob@y.org, Jane Doe <jane@x.org>", "Write to bob@y.org\u2026"},
      {"  Jane   Doe  <jane@x.org>", "Write to Jane\u2026"},
  };
  for (const auto& c : cases) EXPECT_EQ(bodyPlaceholder(c.to), c.placeholder) << c.to;
}

TEST(ComposerFields, AutosaveKeyCoversWhatIsStoredAndNothingElse) {
  ComposerDraft draft;
  draft.to = "a@x.org";
  draft.subject = "Hi";
  draft.body = "Body";
  draft.accountID = "acct";
  // The three bars in a row close To and the empty Cc and Bcc: empty fields keep their place in
  // the key. The 0 is the number of attachments.
  EXPECT_EQ(autosaveKey(draft), "a@x.org|||Hi|Body|0|acct");
  const std::string key = autosaveKey(draft);
  // Sets the fields that are left out of the key, all at once; if one of them were added to it,
  // the comparison below would fail.
  ComposerDraft outside = draft;
  outside.fromAddress = "alias@x.org";
  outside.html = "<b>Body</b>";
  outside.draftID = 4;
  outside.followUp = FollowUpOption::oneDay;
  outside.title = "Reply";
  EXPECT_EQ(autosaveKey(outside), key);
  ComposerDraft attached = draft;
  // The count goes from 0 to 1, which is enough to change the key; name and content of the file
  // play no part in it.
  attached.attachments.push_back({"a.txt", "text/plain", {}});
  EXPECT_NE(autosaveKey(attached), key);
}

}  // namespace
}  // namespace quillmere

namespace quillmere {
namespace {

TEST(ComposerFields, RecipientProblem) {
  const std::string none = "Add at least one recipient.";
  struct Case {
    std::string to, cc, bcc;
    std::optional<std::string> problem;
  };
  // Where no field holds an address, the general message wins even if something was typed, as with
  // "Priya". As soon as one address is found, the first entry without one is named instead, in the
  // order To, Cc, Bcc and with the blanks around it trimmed.
  const std::vector<Case> cases = {
      {"", "", "", none},
      {" \t ", ",", ";\n", none},
      {"Priya", "", "", none},  // a name alone parses as nothing
      {"Priya, Sam", "", "", none},
      {"priya@example.com, Sam", "", "", "\u201CSam\u201D isn't a complete email address."},
      {"a@x.org;\tSam Lee \t\nb@y.org", "", "", "\u201CSam Lee\u201D isn't a complete email address."},
      {"a@x.org", "Bo", "Cy", "\u201CBo\u201D isn't a complete email address."},  // only the first is named
      {"a@x.org, , \t ,;", "", "", std::nullopt},  // blank entries are ignored
      {"", "", "hidden@x.org", std::nullopt},
      {"Ann <a@x.org>; b@y.org\nc@z.org", "d@w.org", "", std::nullopt},
      {"a@x.org, \"Lee, Sam\" <sam@x.org>", "", "", "\u201C\"Lee\u201D isn't a complete email address."},
      {"a@x.org, <broken", "", "", "\u201C<broken\u201D isn't a complete email address."},
      {"a@x.org, b\x01", "", "", "\u201Cb\x01\u201D isn't a complete email address."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(recipientProblem(c.to, c.cc, c.bcc), c.problem) << c.to << " | " << c.cc << " | " << c.bcc;
}

TEST(ComposerFields, RecipientProblemOfALongList) {
  std::string to;
  // The closing comma and blank leave a blank entry that is dropped, so 5000 entries meet 5000
  // addresses and the check ends at the counts. The "x" appended below makes 5001 entries, and the
  // search has to go through to the last one.
  for (int i = 0; i < 5000; ++i) to += "person" + std::to_string(i) + "@example.com, ";
  EXPECT_EQ(recipientProblem(to, "", ""), std::nullopt);
  EXPECT_EQ(recipientProblem(to + "x", "", ""), "\u201Cx\u201D isn't a complete email address.");
}

}  // namespace
}  // namespace quillmere
