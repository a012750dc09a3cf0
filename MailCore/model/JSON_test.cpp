/*
 * Checks the JSON forms of the mail values from both ends: values go through encodeJSON and
 * decodeJSON and must come back equal, while literal texts pin the exact keys, numbers and
 * escapes. A round trip alone would not notice a key renamed on both sides, so the two kinds of
 * check complement each other. The failure tests expect DecodingError for a bad form, whichever
 * layer finds it. Two builders supply a populated account and message that several tests share.
 */
#include "model/JSON.h"

#include <gtest/gtest.h>

#include "model/Account.h"
#include "model/AttachmentInfo.h"
#include "model/FolderRole.h"
#include "model/OutgoingMessage.h"
#include "model/ThreadSummary.h"

namespace quillmere {
namespace {

Account sampleAccount() {
  auto account = Account::make("A1B2", "Work", "ann@example.com", "Ann Example", Provider::fastmail, 3,
                               "imap.example.com", 993, ConnectionSecurity::tls, "smtp.example.com", 587,
                               ConnectionSecurity::startTLS, std::nullopt, AuthKind::password, "-- \nAnn");
  // Set after make, which is not given them, so that the account's list of strings is exercised
  // too.
  account.aliases = {"ann@example.org", "a@example.net"};
  return account;
}

// Fills every field, so a field forgotten in either conversion makes the round trip unequal. The
// row id 9007199254740993 is 2^53 + 1, which a double cannot hold, so it survives only if it stays
// an integer throughout. The attachments cover bytes that are not text and an empty file.
OutgoingMessage fullMessage() {
  OutgoingMessage message{
      .accountID = "acct",
      .to = {{"Bob", "bob@example.com"}},
      .cc = {{"", "carol@example.com"}},
      .bcc = {{"Dan \"D\"", "dan@example.com"}},
      .subject = "Re: plans ✈️",
      .text = "See you\nthere",
      .html = "<p>See you</p>",
      .attachments = {{"a.bin", "application/octet-stream", {0x00, 0xFF, 0x10, 0x80}},
                      {"empty.txt", "text/plain", {}}},
      .inReplyTo = "<m1@example.com>",
      .references = {"<m0@example.com>", "<m1@example.com>"},
      .repliedMessageRowID = 9007199254740993LL,
      .scheduledFor = Date::fromUnix(1765620000.123456),
      .messageID = "<m2@example.com>",
      .fromAddress = "ann@example.org"};
  return message;
}

TEST(JSONForms, EveryValueRoundTrips) {
  auto account = sampleAccount();
  EXPECT_EQ(decodeJSON<Account>(encodeJSON(account)), account);

  // The last string is itself JSON text. It must come back as a string with its quotes escaped and
  // restored, not as a nested array.
  ThreadSummary thread{"acct", "<root@x>", "Hello", "Preview", {"Ann", "ann@example.com"}, Date::fromUnix(1234567890.5),
                       3, true, false, true, R"([{"name":"","email":"b@x.org"}])"};
  EXPECT_EQ(decodeJSON<ThreadSummary>(encodeJSON(thread)), thread);

  AttachmentInfo withOptionals{"1.2", "photo.jpg", "image/jpeg", 123456, "<cid1@x>", true, "base64"};
  AttachmentInfo without{"2", "notes.txt", "text/plain", 0, std::nullopt, false, std::nullopt};
  EXPECT_EQ(decodeJSON<AttachmentInfo>(encodeJSON(withOptionals)), withOptionals);
  EXPECT_EQ(decodeJSON<AttachmentInfo>(encodeJSON(without)), without);
  // Equality cannot show this: an absent optional written as null would also read back as absent.
  // The key itself must be missing.
  EXPECT_FALSE(JSON::parse(encodeJSON(without)).contains("contentID"));
  EXPECT_FALSE(JSON::parse(encodeJSON(without)).contains("encoding"));

  auto message = fullMessage();
  EXPECT_EQ(decodeJSON<OutgoingMessage>(encodeJSON(message)), message);

  std::vector<Address> list{{"A", "a@x.org"}, {"", "b@x.org"}};
  EXPECT_EQ(decodeJSON<std::vector<Address>>(encodeJSON(list)), list);

  // Going through allCases means a role added to that list is covered without a change here.
  for (auto role : allCases<FolderRole>()) EXPECT_EQ(decodeJSON<FolderRole>(encodeJSON(role)), role);
}

TEST(JSONForms, KeysAreTheFieldNamesAndEnumerationsTheirRawValues) {
  auto json = JSON::parse(encodeJSON(sampleAccount()));
  // The exact count fails when a key is added or dropped, even one not checked below.
  EXPECT_EQ(json.size(), 16u);
  EXPECT_EQ(json["provider"], "fastmail");
  EXPECT_EQ(json["smtpSecurity"], "startTLS");
  EXPECT_EQ(json["authKind"], "password");
  // The sample gives this address once, as the account's own, and the username is expected to be
  // the same text.
  EXPECT_EQ(json["username"], "ann@example.com");
  EXPECT_EQ(json["aliases"], JSON::array({"ann@example.org", "a@example.net"}));
  // The library keeps object keys sorted, so "email" comes before "name" whatever the order of the
  // fields.
  EXPECT_EQ(encodeJSON(Address{"A", "a@x.org"}), R"({"email":"a@x.org","name":"A"})");
}

TEST(JSONForms, DatesCountSeconds2001AndWholeSecondsHaveNoFraction) {
  // The Unix epoch lies 978307200 seconds before 1 January 2001, hence the negative number.
  EXPECT_EQ(encodeJSON(Date::fromUnix(0)), "-978307200");
  EXPECT_EQ(encodeJSON(Date::fromReferenceDate(0)), "0");
  EXPECT_EQ(encodeJSON(Date::fromReferenceDate(1.5)), "1.5");
  EXPECT_EQ(decodeJSON<Date>("-978307200"), Date::fromUnix(0));
  EXPECT_EQ(decodeJSON<Date>("724.25"), Date::fromReferenceDate(724.25));
  // Dates after 1985 survive the shift to 2001 and back bit for bit.
  auto fractional = Date::fromUnix(1765620000.123456);
  EXPECT_EQ(decodeJSON<Date>(encodeJSON(fractional)), fractional);
}

TEST(JSONForms, OutgoingMessageWithNothingOptionalLeavesOutItsOptionalKeys) {
  OutgoingMessage message{.accountID = "acct", .to = {{"", "b@x.org"}}, .subject = "Hi", .text = "Hello"};
  auto json = JSON::parse(encodeJSON(message));
  for (const char* key : {"html", "inReplyTo", "repliedMessageRowID", "scheduledFor", "messageID", "fromAddress"}) {
    EXPECT_FALSE(json.contains(key)) << key;
  }
  // Empty lists are still written, as [], because reading requires their keys; only optionals may
  // be left out.
  for (const char* key : {"accountID", "to", "cc", "bcc", "subject", "text", "attachments", "references"}) {
    EXPECT_TRUE(json.contains(key)) << key;
  }
  EXPECT_EQ(decodeJSON<OutgoingMessage>(json.dump()), message);
}

TEST(JSONForms, NullAndMissingOptionalsReadAsAbsentAndUnknownKeysAreIgnored) {
  // The text mixes optionals given as null with others, such as "messageID", that are missing
  // altogether.
  auto decoded = decodeJSON<OutgoingMessage>(
      R"({"accountID":"a","to":[],"cc":[],"bcc":[],"subject":"","text":"","attachments":[],"references":[],
          "html":null,"inReplyTo":null,"scheduledFor":null,"somethingNew":{"x":1}})");
  EXPECT_FALSE(decoded.html);
  EXPECT_FALSE(decoded.inReplyTo);
  EXPECT_FALSE(decoded.scheduledFor);

  auto attachment = decodeJSON<AttachmentInfo>(
      R"({"section":"2","filename":"f","mimeType":"a/b","size":5,"isInline":false,"contentID":null,"extra":true})");
  EXPECT_FALSE(attachment.contentID);
  EXPECT_FALSE(attachment.encoding);
}

TEST(JSONForms, BytesAreStandardPaddedBase64) {
  OutgoingMessage::File file{"f", "application/octet-stream", {0xFB, 0xFF, 0xBF}};
  // The bits of FB FF BF regroup into the six-bit values 62, 63, 62, 63, which standard Base64
  // writes as "+/+/". The URL-safe alphabet would give "-_-_" instead.
  EXPECT_EQ(JSON::parse(encodeJSON(file))["data"], "+/+/");
  OutgoingMessage::File two{"f", "a/b", {'h', 'i'}};
  // Two bytes fill only three of the four characters, so one "=" pads the group.
  EXPECT_EQ(JSON::parse(encodeJSON(two))["data"], "aGk=");
}

TEST(JSONForms, BadFormsFailWithADecodingError) {
  const std::string good =
      R"({"accountID":"a","to":[],"cc":[],"bcc":[],"subject":"","text":"","attachments":[],"references":[]})";
  // Proves that the base text decodes, so that the object cases below fail for their one deviation
  // and not for something they share with it.
  EXPECT_NO_THROW(decodeJSON<OutgoingMessage>(good));
  struct Case {
    const char* what;
    std::string text;
  };
  // The failures arise at different depths: in the parser, at the top-level type check, in a
  // field, or inside a list element. For 1.5 as a row id, truncation gives 1, which differs from
  // 1.5, so the value is refused.
  const Case cases[] = {
      {"missing bcc", R"({"accountID":"a","to":[],"cc":[],"subject":"","text":"","attachments":[],"references":[]})"},
      {"required null", R"({"accountID":null,"to":[],"cc":[],"bcc":[],"subject":"","text":"","attachments":[],"references":[]})"},
      {"wrong type", R"({"accountID":5,"to":[],"cc":[],"bcc":[],"subject":"","text":"","attachments":[],"references":[]})"},
      {"address without email", R"({"accountID":"a","to":[{"name":"x"}],"cc":[],"bcc":[],"subject":"","text":"","attachments":[],"references":[]})"},
      {"bad base64", R"({"accountID":"a","to":[],"cc":[],"bcc":[],"subject":"","text":"","references":[],"attachments":[{"filename":"f","mimeType":"m","data":"abc"}]})"},
      {"fractional row id", R"({"accountID":"a","to":[],"cc":[],"bcc":[],"subject":"","text":"","attachments":[],"references":[],"repliedMessageRowID":1.5})"},
      {"date as text", R"({"accountID":"a","to":[],"cc":[],"bcc":[],"subject":"","text":"","attachments":[],"references":[],"scheduledFor":"2024"})"},
      {"not an object", "[1,2]"},
      {"not JSON", "{\"accountID\":"},
      {"empty text", ""},
  };
  for (const auto& c : cases) EXPECT_THROW(decodeJSON<OutgoingMessage>(c.text), DecodingError) << c.what;

  auto account = JSON::parse(encodeJSON(sampleAccount()));
  // Raw values are case-sensitive: "gmail" is the stored form, while "Gmail" is only the name
  // shown to the user.
  account["provider"] = "Gmail";
  EXPECT_THROW(decodeJSON<Account>(account.dump()), DecodingError);
  account = JSON::parse(encodeJSON(sampleAccount()));
  account.erase("aliases");
  EXPECT_THROW(decodeJSON<Account>(account.dump()), DecodingError);
  EXPECT_THROW(decodeJSON<FolderRole>("\"Inbox\""), DecodingError);
}

TEST(JSONForms, InvalidUTF8IsRepairedNotThrown) {
  // C3 opens a two-byte sequence, but 28 is "(" and cannot continue it. Only C3 is replaced, by EF
  // BF BD, which is U+FFFD in UTF-8, and the "(" stays.
  Address address{"Bad \xC3\x28 name", "a@x.org"};
  std::string encoded;
  ASSERT_NO_THROW(encoded = encodeJSON(address));
  EXPECT_EQ(decodeJSON<Address>(encoded).name, "Bad \xEF\xBF\xBD( name");

  // Here the raw text is bad, so the repair happens in decodeJSON before parsing, not while
  // writing.
  auto decoded = decodeJSON<Address>("{\"name\":\"x\xFFy\",\"email\":\"a@x.org\"}");
  EXPECT_EQ(decoded.name, "x\xEF\xBF\xBDy");
}

}  // namespace
}  // namespace quillmere
