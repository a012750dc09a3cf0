/*
 * Checks makeEmail in two parts: a table of messages covering the choice of sender and the reply
 * headers, then one message whose mailboxes and Message-ID are checked before its id is replaced
 * by malformed ones. The same fixed account backs both, so fallbacks show up as its address or
 * domain.
 */
#include "engine/OutgoingEmail.h"

#include <gtest/gtest.h>

#include "net/smtp/MessageBuilder.h"

namespace quillmere {
namespace {

Account account() {
  Account account;
  account.id = "acct";
  account.address = "robin@quill.example";
  account.displayName = "Robin Hood";
  return account;
}

// Gives "(none)" for a missing header, so one added with an empty value would not pass as absent.
// Only the first match is returned; the table's extraHeaders count catches duplicates.
std::string header(const Email& email, const std::string& name) {
  for (const auto& [key, value] : email.extraHeaders) {
    if (key == name) return value;
  }
  return "(none)";
}

TEST(MakeEmailTest, SenderHeadersAndMessageID) {
  struct Case {
    const char* name;
    OutgoingMessage message;
    std::string from, inReplyTo, references;
    size_t extraHeaders;
  };
  OutgoingMessage alias;
  alias.fromAddress = "merry@men.example";
  OutgoingMessage reply;
  // Set but empty, unlike the unset field in emptyReply; both must fall back to the account's
  // address.
  reply.fromAddress = "";
  reply.inReplyTo = "<b@x>";
  reply.references = {"<a@x>", "<b@x>"};
  OutgoingMessage emptyReply;
  emptyReply.inReplyTo = "";
  std::vector<Case> cases = {
      {"alias", alias, "merry@men.example", "(none)", "(none)", 0},
      {"reply", reply, "robin@quill.example", "<b@x>", "<a@x> <b@x>", 2},
      {"empty In-Reply-To", emptyReply, "robin@quill.example", "(none)", "(none)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto email = makeEmail(c.message, account());
    EXPECT_EQ(email.sender.name, "Robin Hood");
    EXPECT_EQ(email.sender.address, c.from);
    EXPECT_EQ(header(email, "In-Reply-To"), c.inReplyTo);
    EXPECT_EQ(header(email, "References"), c.references);
    EXPECT_EQ(email.extraHeaders.size(), c.extraHeaders);
  }

  OutgoingMessage named;
  named.to = {{"", "bare@x.example"}, {"Ann", "ann@x.example"}};
  named.bcc = {{"", "hidden@x.example"}};
  named.messageID = "<kept@quill.example>";
  auto email = makeEmail(named, account());
  EXPECT_EQ(email.to[0].name, "");
  EXPECT_EQ(email.to[1].name, "Ann");
  EXPECT_EQ(email.bcc[0].address, "hidden@x.example");
  EXPECT_EQ(email.messageID, "<kept@quill.example>");

  // These lack angle brackets, lack an @, and contain a space, in that order; each must be
  // replaced, not passed through.
  for (const char* bad : {"not an id", "<no-at-sign>", "<a b@c>"}) {
    named.messageID = bad;
    auto fresh = makeEmail(named, account()).messageID;
    EXPECT_TRUE(MessageBuilder::isValidMessageID(fresh)) << fresh;
    EXPECT_TRUE(fresh.ends_with("@quill.example>")) << fresh;
  }
}

}  // namespace
}  // namespace quillmere
