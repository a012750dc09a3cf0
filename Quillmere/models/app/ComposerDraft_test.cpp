/*
 * Checks the composer's rules mostly through tables of named cases, so a failure tells which rule
 * broke. Small helpers build messages and reduce address lists to bare emails, which keeps the
 * tables short. The later tests follow a draft through its stored and sent forms, and a message
 * back into a draft, comparing whole values or the fields that matter.
 */
#include "models/app/ComposerDraft.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

using Composer::replyRecipients;
using Composer::replyTarget;

// Mixed case on purpose: the cases spell this address in other ways, so they pass only if both
// sides of a comparison are folded.
const char* kOwn = "Me@Example.com";

// Every message gets the name "Sender", which lets a test tell a kept sender from a bare Reply-To
// address. The folder is left for the test to set.
MessageDetail mail(std::string fromEmail, std::vector<Address> to = {}, std::vector<Address> cc = {},
                   std::string replyTo = "") {
  MessageDetail message;
  message.from = Address{"Sender", std::move(fromEmail)};
  message.to = std::move(to);
  message.cc = std::move(cc);
  message.replyTo = std::move(replyTo);
  return message;
}

// Case is kept, so the expected lists also check that folding is used for comparing only and does
// not alter the addresses returned.
std::vector<std::string> emails(const std::vector<Address>& addresses) {
  std::vector<std::string> out;
  for (const auto& address : addresses) out.push_back(address.email);
  return out;
}

TEST(ComposerDraft, ReplyTargetSkipsOwnMailAndDrafts) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, FolderRole>> messages;  // sender, folder; oldest first
    std::optional<size_t> target;
  };
  // In the second case the walk starts at the own reply, remembers it as the fallback, then
  // returns index 0 because that sender differs. In the third both are own, so the fallback, index
  // 1, is the answer.
  const std::vector<Case> cases = {
      {"newest from someone else", {{"a@x.org", FolderRole::inbox}, {"b@x.org", FolderRole::inbox}}, 1},
      {"own reply newest: the one before", {{"a@x.org", FolderRole::inbox}, {"ME@example.COM", FolderRole::sent}}, 0},
      {"only own mail: the newest", {{"me@example.com", FolderRole::sent}, {"me@example.com", FolderRole::sent}}, 1},
      {"drafts never", {{"a@x.org", FolderRole::inbox}, {"b@x.org", FolderRole::drafts}}, 0},
      {"own sent and a draft: the sent", {{"me@example.com", FolderRole::sent}, {"me@example.com", FolderRole::drafts}}, 0},
      {"only drafts: none", {{"a@x.org", FolderRole::drafts}}, std::nullopt},
      {"empty: none", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<MessageDetail> messages;
    for (const auto& [sender, role] : c.messages) {
      messages.push_back(mail(sender));
      messages.back().folderRole = role;
      // The id is the message's index, taken after the push, so the first gets 0. That lets the
      // found message be compared with the expected position.
      messages.back().id = static_cast<std::int64_t>(messages.size() - 1);
    }
    const MessageDetail* found = replyTarget(messages, kOwn);
    if (!c.target) {
      EXPECT_EQ(found, nullptr) << c.name;
    } else {
      // Has to be an assertion that ends the test, since the next line reads through the pointer.
      ASSERT_NE(found, nullptr) << c.name;
      EXPECT_EQ(found->id, static_cast<std::int64_t>(*c.target)) << c.name;
    }
  }
}

TEST(ComposerDraft, ReplyRecipients) {
  // The alias differs from the own address and must be kept, while the two spellings of Ann differ
  // only in case and must count as one when To is held against Cc.
  const Address ann{"Ann", "ann@x.org"}, bob{"Bob", "bob@x.org"}, me{"Me", "ME@EXAMPLE.COM"},
      alias{"Me", "alias@example.com"}, annAgain{"", "ANN@x.org"};
  struct Case {
    const char* name;
    MessageDetail target;
    bool all;
    std::vector<std::string> to, cc;
  };
  // Where Cc drops whoever is in To, Reply-To makes Ann the only To; the candidates for Cc are
  // then me and Ann, the first dropped as own, the second as already in To. With no sender at all,
  // the empty address still differs from the own one, so To holds one entry with an empty email
  // rather than none.
  const std::vector<Case> cases = {
      {"from someone: the sender", mail("carol@x.org", {me, ann}, {bob}), false, {"carol@x.org"}, {}},
      {"all: their To and Cc without me", mail("carol@x.org", {me, ann}, {bob}), true, {"carol@x.org"},
       {"ann@x.org", "bob@x.org"}},
      {"Reply-To wins, without a name", mail("carol@x.org", {me}, {}, "list@x.org"), false, {"list@x.org"}, {}},
      {"all: Cc drops whoever is in To", mail("carol@x.org", {me, ann}, {}, "ann@x.org"), true, {"ann@x.org"}, {}},
      {"Reply-To is my own address: no To", mail("carol@x.org", {ann}, {}, "me@example.com"), true, {},
       {"ann@x.org"}},
      {"an alias is not my own address", mail("carol@x.org", {alias}, {me}), true, {"carol@x.org"},
       {"alias@example.com"}},
      {"repeats inside Cc stay", mail("carol@x.org", {ann}, {annAgain, bob}), true, {"carol@x.org"},
       {"ann@x.org", "ANN@x.org", "bob@x.org"}},
      {"mine: their To as it stands", mail("me@example.com", {ann, me}, {bob}), false, {"ann@x.org", "ME@EXAMPLE.COM"},
       {}},
      {"mine, all: Cc without me and To", mail("me@example.com", {ann}, {me, annAgain, bob}), true, {"ann@x.org"},
       {"bob@x.org"}},
      {"no sender at all", mail(""), true, {""}, {}},
  };
  for (const auto& c : cases) {
    auto recipients = replyRecipients(c.target, kOwn, c.all);
    EXPECT_EQ(emails(recipients.to), c.to) << c.name;
    EXPECT_EQ(emails(recipients.cc), c.cc) << c.name;
  }
  // Reply-To gives a bare address; the sender keeps its name.
  EXPECT_EQ(replyRecipients(mail("carol@x.org", {}, {}, "list@x.org"), kOwn, false).to[0].name, "");
  // With no Reply-To the whole sender address is used, its name included.
  EXPECT_EQ(replyRecipients(mail("carol@x.org"), kOwn, false).to[0].name, "Sender");
}

TEST(ComposerDraft, SubjectPrefixes) {
  // Only the start of the subject counts, and no space is needed after the colon, so "RE:Lunch"
  // stays as it is. "Fw: Lunch" gets a prefix because its first four characters, lower-cased, are
  // "fw: " and not "fwd:". A forward of a reply keeps the inner "Re:".
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      // subject, reply, forward
      {"Lunch", "Re: Lunch", "Fwd: Lunch"},
      {"Re: Lunch", "Re: Lunch", "Fwd: Re: Lunch"},
      {"RE:Lunch", "RE:Lunch", "Fwd: RE:Lunch"},
      {"Fwd: Lunch", "Re: Fwd: Lunch", "Fwd: Lunch"},
      {"FWD:Lunch", "Re: FWD:Lunch", "FWD:Lunch"},
      {"Fw: Lunch", "Re: Fw: Lunch", "Fwd: Fw: Lunch"},
      {"", "Re: ", "Fwd: "},
      {"Réunion", "Re: Réunion", "Fwd: Réunion"},
  };
  for (const auto& [subject, reply, forward] : cases) {
    EXPECT_EQ(Composer::replySubject(subject), reply) << subject;
    EXPECT_EQ(Composer::forwardSubject(subject), forward) << subject;
  }
}

TEST(ComposerDraft, QuoteAndForwardBlock) {
  // The Cc address is there to show that the forward block leaves it out.
  MessageDetail message = mail("ann@x.org", {Address{"Bo", "bo@x.org"}, Address{"", "cy@x.org"}}, {Address{"", "cc@x.org"}});
  message.from = Address{"Ann Lee", "ann@x.org"};
  message.subject = "Plans";
  message.text = "Hi,\n\nsee you\n";
  // The text ends in a line feed, so the quote ends with a marker on an empty line: four markers
  // for two lines of words, the blank one between them and the empty last one.
  EXPECT_EQ(Composer::replyQuote(message, "1 Jun 2026, 10:00"),
            "On 1 Jun 2026, 10:00, Ann Lee wrote:\n> Hi,\n> \n> see you\n> ");
  EXPECT_EQ(Composer::forwardQuote(message, "1 Jun 2026, 10:00"),
            "---------- Forwarded message ----------\nFrom: Ann Lee <ann@x.org>\nDate: 1 Jun 2026, 10:00\n"
            "Subject: Plans\nTo: Bo <bo@x.org>, cy@x.org\n\nHi,\n\nsee you\n");

  // Only HTML: its plain text; no name: the address.
  message.text = "";
  // Read only because the text was just emptied; the plain text made from it has the entity
  // decoded and each paragraph on its own line.
  message.html = "<p>One</p><p>Two &amp; three</p>";
  message.from.name = "";
  EXPECT_EQ(Composer::replyQuote(message, "D"), "On D, ann@x.org wrote:\n> One\n> Two & three");

  // Nothing at all still quotes.
  EXPECT_EQ(Composer::replyQuote(MessageDetail{}, "D"), "On D,  wrote:\n> ");
  // The loop writes a marker before it looks for the end, so even empty text yields one.
  EXPECT_EQ(Composer::quotedLines(""), "> ");
}

TEST(ComposerDraft, HasContentRulesInOrder) {
  // Holds line breaks of its own, so the comparison has to trim the ends of the body without
  // touching what lies between.
  const std::string signature = "Ann\n-- \nwww";
  struct Case {
    const char* name;
    ComposerDraft draft;
    bool expected;
  };
  // Starts each case from an untouched draft and applies one change, so the fields named in a case
  // are the only ones that can decide it.
  auto draft = [](auto change) {
    ComposerDraft made;
    change(made);
    return made;
  };
  // The cases follow the order of the rules. A subject of spaces and tabs counts as empty, but a
  // lone line break does not, because subject and To are trimmed of spaces only while the body
  // loses line breaks too.
  const std::vector<Case> cases = {
      {"empty", draft([](auto&) {}), false},
      {"only the signature", draft([&](auto& d) { d.body = "\n\n" + signature + "\n \n"; }), false},
      {"text besides the signature", draft([&](auto& d) { d.body = "Hello\n\n" + signature; }), true},
      {"an attachment", draft([](auto& d) { d.attachments = {{"a.txt", "text/plain", {}}}; }), true},
      {"a reply with only recipients", draft([](auto& d) {
         // To and subject are both filled, yet the answer is false because the reply rule returns
         // before either is looked at.
         d.inReplyTo = "<a@x>";
         d.to = "ann@x.org";
         d.subject = "Re: x";
       }),
       false},
      {"a reply with text", draft([](auto& d) {
         d.inReplyTo = "<a@x>";
         d.body = "ok";
       }),
       true},
      {"a subject", draft([](auto& d) { d.subject = " \tHi"; }), true},
      {"a subject of spaces", draft([](auto& d) { d.subject = " \t "; }), false},
      {"a subject that is a line break", draft([](auto& d) { d.subject = "\n"; }), true},
      {"a forward with only its subject", draft([](auto& d) {
         // The quote switches off the subject rule and To is empty, so nothing is left to count.
         // The next case adds a recipient and turns true.
         d.subject = "Fwd: x";
         d.quote = "---------- Forwarded message ----------";
       }),
       false},
      {"a forward with a recipient", draft([](auto& d) {
         d.subject = "Fwd: x";
         d.quote = "q";
         d.to = "ann@x.org";
       }),
       true},
      {"a server draft with only its subject", draft([](auto& d) {
         // The row id has the same effect as a quote: the subject is passed over and the empty To
         // decides.
         d.subject = "x";
         d.editingRowID = 4;
       }),
       false},
      {"only the signature and a To", draft([&](auto& d) {
         // Trimmed, the body equals the signature and the first rule passes it by; the To address
         // then makes the draft worth storing.
         d.body = "\n\n" + signature;
         d.to = "ann@x.org";
       }),
       true},
      {"a To of spaces", draft([](auto& d) { d.to = "  "; }), false},
  };
  for (const auto& c : cases) EXPECT_EQ(Composer::hasContent(c.draft, signature), c.expected) << c.name;
}

TEST(ComposerDraft, StoredKeepsTheQuoteInTheTextAndSentPutsItIntoTheHTML) {
  ComposerDraft draft;
  draft.accountID = "acct";
  draft.to = "Ann <ann@x.org>, bob@x.org";
  draft.subject = "Re: <b>";
  draft.body = "Fine";
  // Contains a line feed, angle brackets, an ampersand and quotation marks, so that both the
  // escaping and the line breaks of the HTML form show in one comparison.
  draft.quote = "On D, Ann wrote:\n> a < b & \"c\"";
  draft.html = "<div>Fine</div>";
  draft.inReplyTo = "<m@x>";
  draft.references = {"<r@x>", "<m@x>"};
  draft.repliedRowID = 7;
  draft.fromAddress = "alias@example.com";

  OutgoingMessage stored = Composer::storedMessage(draft);
  EXPECT_EQ(stored.to, (std::vector<Address>{{"Ann", "ann@x.org"}, {"", "bob@x.org"}}));
  EXPECT_EQ(stored.text, "Fine\n\nOn D, Ann wrote:\n> a < b & \"c\"");
  // Stored HTML is the editor's alone; a quote here would appear twice once the message is sent
  // from the same draft.
  EXPECT_EQ(stored.html, "<div>Fine</div>");
  EXPECT_EQ(stored.repliedMessageRowID, 7);
  EXPECT_EQ(stored.fromAddress, "alias@example.com");
  EXPECT_EQ(stored.scheduledFor, std::nullopt);
  EXPECT_EQ(stored.messageID, std::nullopt);

  Date later = Date::fromUnix(1'800'000'000);
  OutgoingMessage sent = Composer::sentMessage(draft, later);
  // Sending adds nothing to the text, which got its quote when the stored form was made.
  EXPECT_EQ(sent.text, stored.text);
  EXPECT_EQ(sent.html,
            "<div>Fine</div><br><blockquote style=\"margin:0 0 0 .8ex;border-left:1px solid #ccc;padding-left:1ex;"
            "color:#555\">On D, Ann wrote:<br>&gt; a &lt; b &amp; &quot;c&quot;</blockquote>");
  EXPECT_EQ(sent.scheduledFor, later);

  // Plain text sends no HTML; without a quote the HTML is the editor's.
  draft.html.reset();
  // The draft still has its quote here, which shows that a quote alone does not bring an HTML part
  // into being.
  EXPECT_EQ(Composer::sentMessage(draft, std::nullopt).html, std::nullopt);
  draft.html = "<div>Fine</div>";
  draft.quote = "";
  EXPECT_EQ(Composer::sentMessage(draft, std::nullopt).html, "<div>Fine</div>");
  // With an empty quote the body stands alone, without the two line feeds that would otherwise
  // follow it.
  EXPECT_EQ(Composer::sentMessage(draft, std::nullopt).text, "Fine");
}

TEST(ComposerDraft, RecipientFieldsOfAnyShapeParse) {
  std::string many;
  // Each entry ends in a comma and a space, the last one too, so the count of 1000 also shows that
  // a trailing separator adds no recipient.
  for (int i = 0; i < 1000; ++i) many += "Person " + std::to_string(i) + " <p" + std::to_string(i) + "@x.org>, ";
  // Line feeds separate addresses as commas do, and blank lines add none. An unclosed quotation
  // mark or angle bracket must not swallow the addresses around it, and pure punctuation gives an
  // empty list.
  const std::vector<std::pair<std::string, size_t>> cases = {
      {"ann@x.org\nbob@x.org\n\ncy@x.org", 3},
      {"\"Lee, Ann <ann@x.org>, bob@x.org", 2},
      {"<<<>>>\",,,;;\n\n", 0},
      {"Ann <ann@x.org", 1},
      {many, 1000},
  };
  for (const auto& [text, count] : cases) {
    ComposerDraft draft;
    draft.to = text;
    draft.cc = text;
    draft.bcc = text;
    OutgoingMessage message = Composer::storedMessage(draft);
    // The failure message is cut to 40 bytes because the longest field holds a thousand entries.
    EXPECT_EQ(message.to.size(), count) << text.substr(0, 40);
    EXPECT_EQ(message.bcc.size(), count);
  }
}

TEST(ComposerDraft, DraftFromMessageCarriesContentButNotSchedulesOrHTML) {
  OutgoingMessage message;
  message.accountID = "acct";
  message.to = {{"Ann", "ann@x.org"}};
  message.bcc = {{"", "b@x.org"}};
  message.subject = "S";
  message.text = "Body\n\n> quote";
  message.html = "<p>Body</p>";
  message.attachments = {{"a.pdf", "application/pdf", {1, 2}}};
  message.inReplyTo = "<m@x>";
  message.references = {"<m@x>"};
  message.repliedMessageRowID = 3;
  // This field, the message id, the sending address and the HTML are set so that the comparison
  // below fails if one of them reaches the draft.
  message.scheduledFor = Date::fromUnix(5);
  message.messageID = "<id@x>";
  message.fromAddress = "alias@x.org";
  ComposerDraft draft = Composer::draftFromMessage(message, "New message");
  ComposerDraft expected;
  // The id is random for each draft, so it is copied over to let the equality check cover every
  // other field.
  expected.id = draft.id;
  expected.title = "New message";
  expected.accountID = "acct";
  expected.to = "Ann <ann@x.org>";
  expected.bcc = "b@x.org";
  expected.subject = "S";
  expected.body = "Body\n\n> quote";
  expected.attachments = message.attachments;
  expected.inReplyTo = "<m@x>";
  expected.references = {"<m@x>"};
  expected.repliedRowID = 3;
  EXPECT_EQ(draft, expected);
  // A second draft from the same message must get its own id, as save handlers are registered
  // under it.
  EXPECT_NE(draft.id, Composer::draftFromMessage(message, "x").id);
}

}  // namespace
}  // namespace quillmere
