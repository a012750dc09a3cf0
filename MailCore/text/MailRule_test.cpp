/*
 * Checks rule matching, the summary line, the titles and the JSON form. Small builders make
 * conditions and messages, and tables of cases run through MailRule::matches(). A separate test
 * holds RuleMatcher to the answers each rule gives alone, so the shared text cache can't change a
 * result. The JSON tests go through encodeJSON and decodeJSON, both for a round trip and for
 * payloads broken in one place at a time.
 */
#include "text/MailRule.h"

#include <gtest/gtest.h>

#include "model/JSON.h"

namespace quillmere {
namespace {

using Field = MailRule::Field;
using Match = MailRule::Match;
using Action = MailRule::Action;

// Each call draws a fresh random id, so two conditions built from the same arguments don't compare
// equal.
MailRule::Condition condition(Field field, Match match, std::string value) {
  return MailRule::Condition::make(field, match, std::move(value));
}

// The account defaults to "acct", which the account tests rely on, and the empty preview keeps it
// from matching by accident in cases about other fields.
MailRule::Mail mail(Address from, std::vector<Address> to, std::string subject, std::string snippet = "",
                    std::string accountID = "acct") {
  return MailRule::Mail{std::move(accountID), std::move(from), std::move(to), std::move(subject), std::move(snippet)};
}

// Name and address differ in their separator, "Anna Lee" against "anna.lee", so a case can tell
// which of the two texts matched.
const Address kAnna{"Anna Lee", "anna.lee@example.com"};

TEST(MailRuleMatches, Conditions) {
  struct Case {
    const char* what;
    MailRule rule;
    MailRule::Mail message;
    bool expected;
  };
  // Gives each rule an action, because a rule without one never matches and would hide what the
  // case is about.
  auto rule = [](std::vector<MailRule::Condition> conditions, bool matchesAll = true) {
    auto made = MailRule::make("r", std::move(conditions), {Action::archive});
    made.matchesAll = matchesAll;
    return made;
  };
  // Each row states one point. The " LEE " row needs both trimming and lower-casing, since the
  // name holds "lee" with no blank after it. The "ÜBER" row needs lower-casing beyond ASCII. The
  // rows with blank values show that such a condition neither satisfies an "any" rule nor, alone,
  // makes a "doesn't contain" rule match.
  const Case cases[] = {
      {"contains, trimmed, any case", rule({condition(Field::from, Match::contains, " LEE ")}), mail(kAnna, {}, "Hi"), true},
      {"is the display name", rule({condition(Field::from, Match::isExactly, "anna lee")}), mail(kAnna, {}, "Hi"), true},
      {"is needs a whole text", rule({condition(Field::from, Match::isExactly, "anna")}), mail(kAnna, {}, "Hi"), false},
      {"is the address", rule({condition(Field::from, Match::isExactly, "Anna.Lee@example.com")}), mail(kAnna, {}, "Hi"), true},
      {"ends with a domain", rule({condition(Field::from, Match::endsWith, "@example.com")}), mail(kAnna, {}, "Hi"), true},
      {"ends with elsewhere", rule({condition(Field::from, Match::endsWith, "@example.org")}), mail(kAnna, {}, "Hi"), false},
      {"to doesn't contain, no recipients", rule({condition(Field::to, Match::doesNotContain, "anna")}), mail({}, {}, "Hi"), true},
      {"to doesn't contain, one recipient has it", rule({condition(Field::to, Match::doesNotContain, "anna")}),
       mail({}, {{"Bob", "bob@x.org"}, kAnna}, "Hi"), false},
      {"to contains a display name", rule({condition(Field::to, Match::contains, "bob")}), mail({}, {{"Bob", "b@x.org"}}, "Hi"), true},
      {"subject or preview, preview only", rule({condition(Field::text, Match::contains, "refund")}),
       mail({}, {}, "Your order", "Refund issued"), true},
      {"subject does not look at the preview", rule({condition(Field::subject, Match::contains, "refund")}),
       mail({}, {}, "Your order", "Refund issued"), false},
      {"all must hold", rule({condition(Field::subject, Match::contains, "invoice"), condition(Field::from, Match::contains, "bob")}),
       mail(kAnna, {}, "Invoice 7"), false},
      {"any is enough", rule({condition(Field::subject, Match::contains, "invoice"), condition(Field::from, Match::contains, "bob")}, false),
       mail(kAnna, {}, "Invoice 7"), true},
      {"blank condition ignored with any", rule({condition(Field::from, Match::contains, ""), condition(Field::subject, Match::contains, "invoice")}, false),
       mail(kAnna, {}, "INVOICE 7"), true},
      {"blank condition ignored with any, no match", rule({condition(Field::from, Match::contains, ""), condition(Field::subject, Match::contains, "invoice")}, false),
       mail(kAnna, {}, "Receipt"), false},
      {"only blanks never match", rule({condition(Field::subject, Match::doesNotContain, "   ")}), mail(kAnna, {}, "x"), false},
      {"no conditions never match", rule({}), mail(kAnna, {}, "x"), false},
      {"unicode case", rule({condition(Field::subject, Match::contains, "ÜBER")}), mail(kAnna, {}, "über alles"), true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rule.matches(c.message), c.expected) << c.what;
}

// Starts from a rule that matches and changes one property in each copy, so a false result can
// only come from that property.
TEST(MailRuleMatches, DisabledActionlessAndOtherAccounts) {
  auto rule = MailRule::make("r", {condition(Field::subject, Match::contains, "hi")}, {Action::star});
  auto message = mail(kAnna, {}, "hi there");
  EXPECT_TRUE(rule.matches(message));
  auto disabled = rule;
  disabled.isEnabled = false;
  EXPECT_FALSE(disabled.matches(message));
  auto actionless = rule;
  actionless.actions.clear();
  EXPECT_FALSE(actionless.matches(message));
  auto scoped = rule;
  scoped.accountID = "acct";
  EXPECT_TRUE(scoped.matches(message));
  // Texts ignore case but account ids don't, so "ACCT" must not match "acct".
  scoped.accountID = "ACCT";
  EXPECT_FALSE(scoped.matches(message));
}

// One matcher over many rules reads each message's texts once for all of
// them; every rule must still see what it sees alone, whichever rule looked
// at a text first.
TEST(RuleMatcher, GivesWhatEachRuleAloneGives) {
  auto rule = [](std::vector<MailRule::Condition> conditions, bool matchesAll = true) {
    auto made = MailRule::make("r", std::move(conditions), {Action::archive});
    made.matchesAll = matchesAll;
    return made;
  };
  // Would match the first message if it were enabled, so finding position 1 in a result means the
  // flag was ignored.
  auto disabled = rule({condition(Field::subject, Match::contains, "invoice")});
  disabled.isEnabled = false;
  auto scoped = rule({condition(Field::subject, Match::contains, "invoice")});
  scoped.accountID = "other";
  // The order matters: rules that are dropped, at positions 1 and 7, sit among live ones, which
  // checks that results use positions in this list. Rules on subject and on subject or preview are
  // mixed, so the cached subject is used by both.
  const std::vector<MailRule> rules = {
      rule({condition(Field::subject, Match::contains, "INVOICE")}),
      disabled,
      rule({condition(Field::text, Match::contains, "refund")}),
      rule({condition(Field::text, Match::isExactly, "invoice 7")}),
      rule({condition(Field::from, Match::endsWith, "@EXAMPLE.com"), condition(Field::to, Match::doesNotContain, "bob")}),
      rule({condition(Field::to, Match::contains, "bob"), condition(Field::subject, Match::contains, "zzz")}, false),
      scoped,
      rule({condition(Field::from, Match::contains, " \t")}),
  };
  // The last message belongs to account "other", so the scoped rule at position 6 can match there
  // and nowhere else.
  const MailRule::Mail messages[] = {
      mail(kAnna, {}, "Invoice 7", "Refund issued"),
      mail(kAnna, {{"Bob", "bob@x.org"}}, "Receipt", "nothing"),
      mail({"Carl", "carl@example.org"}, {{"Dora", "d@x.org"}}, "invoice 7"),
      mail(kAnna, {}, "Invoice 8", "", "other"),
  };
  const RuleMatcher matcher(rules);
  for (const auto& message : messages) {
    std::vector<size_t> alone;
    // Each matches() call builds its own matcher and cache, which makes this list independent of
    // the shared one.
    for (size_t i = 0; i < rules.size(); ++i) {
      if (rules[i].matches(message)) alone.push_back(i);
    }
    EXPECT_EQ(matcher.matching(message), alone) << message.subject << " " << message.accountID;
  }
  // A fixed answer guards against both ways being wrong alike. Rule 4 is in because a message
  // without recipients passes "doesn't contain"; 1 is disabled, 5 finds neither "bob" nor "zzz", 6
  // wants another account and 7 is blank.
  EXPECT_EQ(matcher.matching(messages[0]), (std::vector<size_t>{0, 2, 3, 4}));
}

TEST(MailRuleSummary, Texts) {
  auto any = MailRule::make("r", {condition(Field::from, Match::contains, "news"), condition(Field::subject, Match::isExactly, "weekly digest")},
                            {Action::archive, Action::markRead});
  // Only this flag differs between the two summaries, and it turns " and " into " or ".
  any.matchesAll = false;
  EXPECT_EQ(any.summary(), "From contains \u201Cnews\u201D or Subject is \u201Cweekly digest\u201D \u2192 Archive, Mark as read");

  auto all = any;
  all.matchesAll = true;
  EXPECT_EQ(all.summary(), "From contains \u201Cnews\u201D and Subject is \u201Cweekly digest\u201D \u2192 Archive, Mark as read");

  // Blanks are shown as typed, although matching ignores this condition.
  auto blanks = MailRule::make("r", {condition(Field::to, Match::doesNotContain, "   ")}, {Action::junk});
  EXPECT_EQ(blanks.summary(), "To doesn't contain \u201C   \u201D \u2192 Move to Junk");

  // The empty condition comes first, so this also checks that no joining word is left in front of
  // the one that is shown.
  auto emptyValue = MailRule::make("r", {condition(Field::from, Match::contains, ""), condition(Field::text, Match::endsWith, "x")},
                                   {Action::moveToFolder});
  EXPECT_EQ(emptyValue.summary(), "Subject or preview ends with \u201Cx\u201D \u2192 Move to folder");
  // A folder path replaces the general title of the action.
  emptyValue.folderPath = "Receipts";
  EXPECT_EQ(emptyValue.summary(), "Subject or preview ends with \u201Cx\u201D \u2192 Move to Receipts");

  // Without conditions there is no arrow, and without actions either the line is empty.
  EXPECT_EQ(MailRule::make("r", {}, {Action::star, Action::pin}).summary(), "Star, Pin");
  EXPECT_EQ(MailRule::make("r", {}, {}).summary(), "");
  EXPECT_EQ(MailRule::make("r", {}, {Action::trash}).summary(), "Move to Trash");
}

// The order comes from EnumCases, so reordering a list there fails here even if the titles stay
// the same.
TEST(MailRuleTitles, InPickerOrder) {
  std::vector<std::string_view> fields, matches, actions;
  for (auto value : allCases<Field>()) fields.push_back(title(value));
  for (auto value : allCases<Match>()) matches.push_back(title(value));
  for (auto value : allCases<Action>()) actions.push_back(title(value));
  EXPECT_EQ(fields, (std::vector<std::string_view>{"From", "To", "Subject", "Subject or preview"}));
  EXPECT_EQ(matches, (std::vector<std::string_view>{"contains", "doesn't contain", "is", "ends with"}));
  EXPECT_EQ(actions, (std::vector<std::string_view>{"Archive", "Mark as read", "Star", "Pin", "Move to folder", "Move to Junk",
                                                    "Move to Trash"}));
}

// The rule has no account at first, to check that the key is left out rather than written as null.
TEST(MailRuleJSON, RoundTripsWithUpperCaseIds) {
  auto rule = MailRule::make("News", {condition(Field::from, Match::endsWith, "@news.example")}, {Action::archive, Action::moveToFolder});
  rule.folderPath = "Lists/News";
  auto text = encodeJSON(rule);
  auto json = JSON::parse(text);
  EXPECT_EQ(json["id"], rule.id.uuidString());
  // Looks for lower-case hex digits, so it checks the case of the id apart from what uuidString()
  // gives.
  EXPECT_EQ(json["id"].get<std::string>().find_first_of("abcdef"), std::string::npos);
  EXPECT_EQ(json["conditions"][0]["field"], "from");
  EXPECT_EQ(json["actions"], JSON::array({"archive", "moveToFolder"}));
  EXPECT_FALSE(json.contains("accountID"));
  // Equality is member-wise and takes in the condition's id, so that has to survive the trip too.
  EXPECT_EQ(decodeJSON<MailRule>(text), rule);

  rule.accountID = "acct";
  EXPECT_EQ(decodeJSON<MailRule>(encodeJSON(rule)), rule);
}

TEST(MailRuleJSON, UnreadablePayloadsFailWithADecodingError) {
  // The valid starting point for the broken payloads below. It has a lower-case id, an unknown key
  // and no account, and all three must be accepted.
  const std::string payload = R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","name":"n","isEnabled":true,"matchesAll":false,
    "conditions":[{"id":"11111111-2222-3333-4444-555555555555","field":"to","match":"isExactly","value":"v"}],
    "actions":["pin"],"folderPath":"","extra":1})";
  auto rule = decodeJSON<MailRule>(payload);
  // The id is read in either case but given back in upper case.
  EXPECT_EQ(rule.id.uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_FALSE(rule.accountID);
  EXPECT_FALSE(rule.matchesAll);

  // Parses the payload afresh for each change, so every failure below comes from one fault alone.
  auto broken = [&](auto change) {
    auto json = JSON::parse(payload);
    change(json);
    return json.dump();
  };
  // "delete" is no raw value of an action; the stored word for the trash action is "trash".
  EXPECT_THROW(decodeJSON<MailRule>(broken([](JSON& j) { j["actions"] = JSON::array({"delete"}); })), DecodingError);
  EXPECT_THROW(decodeJSON<MailRule>(broken([](JSON& j) { j.erase("folderPath"); })), DecodingError);
  EXPECT_THROW(decodeJSON<MailRule>(broken([](JSON& j) { j["id"] = "not-a-uuid"; })), DecodingError);
  EXPECT_THROW(decodeJSON<MailRule>(broken([](JSON& j) { j["conditions"][0].erase("value"); })), DecodingError);
  // "is" is the title shown to people, while the stored word is "isExactly", so titles must not be
  // read as raw values.
  EXPECT_THROW(decodeJSON<MailRule>(broken([](JSON& j) { j["conditions"][0]["match"] = "is"; })), DecodingError);
  // A number doesn't stand in for a bool.
  EXPECT_THROW(decodeJSON<MailRule>(broken([](JSON& j) { j["isEnabled"] = 1; })), DecodingError);
  // Null is allowed for the account alone, as it is optional.
  EXPECT_NO_THROW(decodeJSON<MailRule>(broken([](JSON& j) { j["accountID"] = nullptr; })));
}

}  // namespace
}  // namespace quillmere
