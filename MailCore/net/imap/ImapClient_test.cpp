/*
 * Drives the IMAP client against Dovecot servers started by the test support code and checks the
 * UIDs, flags, text and error kinds it gives back. Most cases share one server that lives as long
 * as the suite, so folders and mail left by one case are still there for the next; cases keep
 * apart by using their own folder names, and a few depend on the order in which they are declared.
 * The usual path is to seed a folder, sign in through signedIn, select the folder and compare the
 * results with what was seeded. Cases that need other certificates, capabilities or separators
 * start a server of their own.
 */
#include "net/imap/ImapClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "net/imap/Decoders.h"
#include "tests/support/Dovecot.h"

namespace quillmere::imap {
namespace {

using testing::Dovecot;
using testing::TestCA;

// Only implicit TLS has a port of its own; startTLS and plain both go to the ordinary IMAP port
// and differ in what the client does after connecting.
ConnectionSettings settingsFor(const Dovecot& server, TransportSecurity security) {
  ConnectionSettings settings;
  settings.host = Dovecot::kHost;
  settings.security = security;
  settings.port = security == TransportSecurity::tls ? server.imapsPort() : server.imapPort();
  settings.readTimeout = std::chrono::seconds(20);
  return settings;
}

// The password is derived from the user name, so "bob" signs in with "bob-password"; a user added
// to a server must follow that pattern to work here. The client comes back signed in but with no
// mailbox selected, and the caller owns it.
std::unique_ptr<ImapClient> signedIn(const Dovecot& server, const std::string& user = "alice",
                                     TransportSecurity security = TransportSecurity::tls) {
  auto client = std::make_unique<ImapClient>(settingsFor(server, security));
  client->connect();
  client->login(user, user + "-password");
  return client;
}

// Both parts carry the same word by different routes: =E9 is é in iso-8859-1 under
// quoted-printable, while the HTML part is base64 over UTF-8. For n = 3 the decoded parts must
// read "Café 3" and "<p>Café 3</p>", so a mix-up of charset, encoding or message number shows in
// the text.
std::string multipartMessage(int n) {
  return "From: a@example.com\r\nTo: b@example.com\r\nSubject: Parts " + std::to_string(n) +
         "\r\nMessage-ID: <parts-" + std::to_string(n) +
         "@example.com>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"b\"\r\n\r\n"
         "--b\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
         "Caf=E9 " + std::to_string(n) + "\r\n"
         "--b\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
         encodeBase64("<p>Café " + std::to_string(n) + "</p>") + "\r\n--b--\r\n";
}

// GoogleTest makes a new fixture object for each case, so the server is held in a static member
// and started once for the suite rather than once per case.
class ImapClientDovecot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The test authority is trusted before a client connects, because the TLS cases verify the
    // server's certificate against it.
    TestCA::shared().trust();
    Dovecot::Options options;
    // The idle and search cases use carol, which keeps their mail out of the mailboxes of alice,
    // whom most other cases sign in as.
    options.users.push_back({"carol", "carol-password"});
    server_ = new Dovecot(options);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static Dovecot* server_;
};
Dovecot* ImapClientDovecot::server_ = nullptr;

TEST_F(ImapClientDovecot, StartTLSAndImplicitTLS) {
  for (auto security : {TransportSecurity::startTLS, TransportSecurity::tls}) {
    auto client = signedIn(*server_, "alice", security);
    EXPECT_TRUE(client->connection().isSecure());
    // A server does not offer STARTTLS once the connection is encrypted. After the upgrade this
    // fails if the client still holds the capability list it got in the clear.
    EXPECT_FALSE(client->hasCapability("STARTTLS"));
    client->logout();
  }
  auto plain = signedIn(*server_, "alice", TransportSecurity::plain);
  EXPECT_FALSE(plain->connection().isSecure());
}

// The host must be a DNS name or address among the certificate's
// alternative names; its common name never counts.
TEST_F(ImapClientDovecot, CertificateNotNamingTheHostIsRefused) {
  // Each certificate gets a server of its own, and both security modes are tried because the
  // handshake happens at different moments: at connection for tls, after a clear-text greeting and
  // command for startTLS.
  for (const auto& impostor : TestCA::shared().impostorsForLocalhost()) {
    SCOPED_TRACE(impostor.names);
    Dovecot::Options options;
    options.certificate = impostor.certificate;
    Dovecot other(options);
    for (auto security : {TransportSecurity::tls, TransportSecurity::startTLS}) {
      ImapClient client(settingsFor(other, security));
      try {
        client.connect();
        client.login("alice", "alice-password");
        ADD_FAILURE() << "connected to a server whose certificate names another host";
      } catch (const ImapError& error) {
        EXPECT_EQ(error.kind(), ImapError::Kind::certificateRejected) << error.what();
        // A refused certificate must also close the connection, so that nothing can be sent over
        // it after the error is caught.
        EXPECT_FALSE(client.isConnected());
      }
    }
  }
}

TEST_F(ImapClientDovecot, ListShowsSpecialUseAttributes) {
  auto client = signedIn(*server_);
  auto mailboxes = client->listMailboxes();
  // The pointer leads into the mailboxes vector, so it stays valid only while that vector is
  // neither changed nor destroyed. A name that is not listed gives null, which the callers assert
  // on before use.
  auto find = [&](const std::string& name) -> const Mailbox* {
    for (const auto& m : mailboxes) {
      if (m.name == name) return &m;
    }
    return nullptr;
  };
  for (const char* name : {"Sent", "Drafts", "Trash", "Junk", "Archive"}) {
    const Mailbox* mailbox = find(name);
    ASSERT_NE(mailbox, nullptr) << name;
    // The attribute is the folder name behind a single backslash, so "Sent" must carry \Sent.
    EXPECT_TRUE(mailbox->hasAttribute(std::string("\\") + name)) << name;
    EXPECT_EQ(mailbox->delimiter, '/');
    EXPECT_TRUE(mailbox->isSelectable());
  }
  ASSERT_NE(find("INBOX"), nullptr);
}

// The folder is new and nothing is removed from it, so message i has both sequence number i and
// UID i. The expectations below rest on that: the next UID is 1201, and sequence numbers 801 to
// 1200 give 400 messages starting at UID 801.
TEST_F(ImapClientDovecot, FetchesTwelveHundredMessagesByRange) {
  std::vector<std::string> messages;
  for (int i = 1; i <= 1200; ++i) messages.push_back(Dovecot::sampleMessage(i));
  server_->seed("bob", "Bulk", messages, "S");
  auto client = signedIn(*server_, "bob");
  auto selected = client->select("Bulk");
  EXPECT_EQ(selected.messageCount, 1200u);
  EXPECT_EQ(selected.uidNext, 1201u);
  EXPECT_NE(selected.uidValidity, 0u);

  auto newest = client->fetchBySequence(801, 1200, FetchItems::headers());
  ASSERT_EQ(newest.size(), 400u);
  const auto& first = newest.front();
  EXPECT_EQ(first.uid, 801u);
  EXPECT_EQ(first.envelope->subject, "Message 801");
  EXPECT_EQ(flattened(first.envelope->from)[0].email, "sender801@example.com");
  EXPECT_EQ(first.messageID()->bracketed(), "<message-801@example.com>");
  // The flag comes from the "S" passed when the folder was seeded.
  EXPECT_TRUE(first.hasFlag("\\Seen"));
  EXPECT_GT(*first.size, 100u);
  EXPECT_TRUE(first.internalDate);
  EXPECT_EQ(first.date()->secondsSince1970, 1797152400.0);
  EXPECT_EQ(first.headers.value("subject"), "Message 801");
  ASSERT_EQ(first.parts.size(), 1u);
  EXPECT_EQ(first.parts[0].contentType, "text/plain; charset=utf-8");

  auto all = client->fetchByUID(1, 1200, FetchItems::flagsOnly());
  ASSERT_EQ(all.size(), 1200u);
  // An ASSERT here stops at the first wrong UID; an EXPECT could report up to 1200 failures for
  // one shifted entry.
  for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i].uid, i + 1);
  // Fields that were not asked for stay empty instead of being filled with defaults, so code that
  // reads an envelope must have requested it.
  EXPECT_FALSE(all[0].envelope);

  // In groups while the answer arrives: the same summaries, in order.
  std::vector<size_t> groupSizes;
  std::vector<std::uint32_t> groupedUIDs;
  // The 500 is a lower bound for a group, not an exact size: groups before the last may be larger,
  // and the last holds what remains. An even split of 1200 would be 500, 500 and 200, hence at
  // least three groups.
  client->fetchByUID(1, 1200, FetchItems::headers(), 500, [&](std::vector<MessageSummary> group) {
    groupSizes.push_back(group.size());
    // A summary without a UID becomes 0, which matches no expected value and so fails the
    // comparison below.
    for (const auto& summary : group) groupedUIDs.push_back(summary.uid.value_or(0));
  });
  ASSERT_EQ(groupedUIDs.size(), 1200u);
  for (size_t i = 0; i < groupedUIDs.size(); ++i) ASSERT_EQ(groupedUIDs[i], i + 1);
  ASSERT_GE(groupSizes.size(), 3u);
  for (size_t i = 0; i + 1 < groupSizes.size(); ++i) EXPECT_GE(groupSizes[i], 500u);

  auto above = client->fetchFromUID(1195, FetchItems::flagsOnly());
  // UIDs 1195 to 1200, both ends included, make six.
  EXPECT_EQ(above.size(), 6u);
  // n:* with n past the end still names the last message.
  auto past = client->fetchFromUID(1201, FetchItems::flagsOnly());
  ASSERT_EQ(past.size(), 1u);
  EXPECT_EQ(past[0].uid, 1200u);
}

// Dovecot turns an ordinary group header into ENVELOPE group syntax, a bare
// member into an address without a domain; the members after it must survive.
TEST_F(ImapClientDovecot, GroupRecipientsWithABareMember) {
  std::vector<std::string> headers = {
      "To: friends: bob, carol@example.com;",
      "To: a1@example.org, friends: bob, carol@example.com;",
      "To: a1@example.org, a2@example.org, a3@example.org, friends: bob, carol@example.com, dave;",
  };
  std::vector<std::string> messages;
  for (size_t i = 0; i < headers.size(); ++i) {
    messages.push_back("From: ann@example.com\r\n" + headers[i] + "\r\nSubject: Group " + std::to_string(i) +
                       "\r\nMessage-ID: <group-" + std::to_string(i) + "@example.com>\r\n\r\nHello.\r\n");
  }
  server_->seed("alice", "Groups", messages);
  auto client = signedIn(*server_);
  client->select("Groups");
  auto summaries = client->fetchByUID(1, 3, FetchItems::headers());
  ASSERT_EQ(summaries.size(), 3u);
  // Members without a domain, bob and dave, are left out of the expected lists. The third header
  // names six recipients and four remain: the three before the group and carol, who stands between
  // the two bare members.
  std::vector<std::vector<std::string>> expected = {
      {"carol@example.com"},
      {"a1@example.org", "carol@example.com"},
      {"a1@example.org", "a2@example.org", "a3@example.org", "carol@example.com"},
  };
  for (size_t i = 0; i < summaries.size(); ++i) {
    SCOPED_TRACE(headers[i]);
    ASSERT_TRUE(summaries[i].envelope);
    std::vector<std::string> to;
    for (const auto& address : flattened(summaries[i].envelope->to)) to.push_back(address.email);
    EXPECT_EQ(to, expected[i]);
  }
}

// Twenty messages with two parts each give forty requests in one call. The answers come back
// grouped by UID, so the result has twenty entries with two parts each.
TEST_F(ImapClientDovecot, FortyPartsInOnePipelinedRequest) {
  std::vector<std::string> messages;
  for (int i = 1; i <= 20; ++i) messages.push_back(multipartMessage(i));
  server_->seed("alice", "Parts", messages);
  auto client = signedIn(*server_);
  client->select("Parts");
  auto summaries = client->fetchByUID(1, 20, FetchItems::headers());
  ASSERT_EQ(summaries.size(), 20u);
  std::vector<PartRequest> requests;
  for (const auto& summary : summaries) {
    ASSERT_EQ(summary.parts.size(), 2u);
    // The section text comes from the parsed structure of the message, so this also checks that
    // the structure names sections the server accepts.
    for (const auto& part : summary.parts) requests.push_back({*summary.uid, part.sectionText()});
  }
  ASSERT_EQ(requests.size(), 40u);
  auto fetched = client->fetchParts(requests, std::chrono::seconds(10));
  ASSERT_EQ(fetched.size(), 20u);
  for (const auto& summary : summaries) {
    const auto& got = fetched[*summary.uid];
    ASSERT_EQ(got.size(), 2u);
    std::string n = std::to_string(*summary.uid);
    EXPECT_EQ(got[0].section, "1");
    // The fetched bytes are still in transfer encoding, for example "Caf=E9 3". Decoding needs the
    // content type and encoding from the summary, which is why headers are fetched before parts.
    EXPECT_EQ(decodePartText(got[0].bytes, summary.parts[0].contentType, summary.parts[0].encoding),
              "Café " + n);
    EXPECT_EQ(decodePartText(got[1].bytes, summary.parts[1].contentType, summary.parts[1].encoding),
              "<p>Café " + n + "</p>");
  }
  EXPECT_EQ(client->fetchPart(999, "1"), "");  // no such message: nothing, not an error
  EXPECT_TRUE(client->isConnected());
}

// Expects carol's INBOX to be empty at the start, since the new message must be number 1. A case
// that adds mail to that INBOX must therefore be declared after this one.
TEST_F(ImapClientDovecot, AppendByAnotherConnectionWakesIdleWithinASecond) {
  auto watcher = signedIn(*server_, "carol");
  auto idle = watcher->idle("INBOX");
  auto writer = signedIn(*server_, "carol");
  // The clock starts once the writer has signed in, so the one-second limit covers the append and
  // the notification but not the sign-in.
  auto started = std::chrono::steady_clock::now();
  auto uids = writer->append("INBOX", Dovecot::sampleMessage(1), {"\\Seen"}, std::nullopt);
  EXPECT_EQ(uids.size(), 1u);
  std::optional<IdleEvent> event;
  // Other events may come first and are skipped. The loop also ends when next returns nothing, and
  // the assertion after it then reports the missing event.
  while ((event = idle->next(std::chrono::seconds(3)))) {
    if (event->kind == IdleEvent::Kind::exists) break;
  }
  auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(event);
  EXPECT_EQ(event->kind, IdleEvent::Kind::exists);
  EXPECT_EQ(event->number, 1u);
  EXPECT_LT(waited, std::chrono::seconds(1));
  auto doneStarted = std::chrono::steady_clock::now();
  idle->done();
  EXPECT_TRUE(idle->hasEnded());
  while (idle->next(std::chrono::milliseconds(10))) {
  }  // what came before the end is still delivered; then the stream ends
  EXPECT_LT(std::chrono::steady_clock::now() - doneStarted, std::chrono::seconds(2));
}

TEST_F(ImapClientDovecot, IdleKeepsDeliveringAcrossRenewals) {
  auto watcher = signedIn(*server_, "carol");
  IdleSettings settings;
  // With a renewal every 200 ms, the 700 ms pause spans about three of them before the message is
  // appended. The INBOX already holds mail from the case above, so the message number is not
  // checked here.
  settings.renewInterval = std::chrono::milliseconds(200);
  auto idle = watcher->idle("INBOX", settings);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // a few renewals
  auto writer = signedIn(*server_, "carol");
  writer->append("INBOX", Dovecot::sampleMessage(2), {}, std::nullopt);
  std::optional<IdleEvent> event;
  while ((event = idle->next(std::chrono::seconds(3)))) {
    if (event->kind == IdleEvent::Kind::exists) break;
  }
  ASSERT_TRUE(event);
  EXPECT_FALSE(idle->hasEnded());
}

TEST_F(ImapClientDovecot, IdleThatCannotStartFailsAtOnce) {
  // The session's loop starts IDLE on every pass; a refusal must not hold it.
  auto watcher = signedIn(*server_, "carol");
  auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(watcher->idle("No such folder"), ImapError);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

// Moves the outer two of three messages and checks both folders. The pairs hold the old UID and
// the new one: the target is new and numbers from 1, so UID 1 becomes 1 and UID 3 becomes 2. It
// takes the server as a parameter so that the MOVE command and its fallback are held to the same
// result.
void expectMoved(Dovecot& server, const std::string& folder) {
  server.seed("alice", folder, {Dovecot::sampleMessage(1), Dovecot::sampleMessage(2), Dovecot::sampleMessage(3)});
  auto client = signedIn(server);
  client->createMailbox(folder + "-target");
  client->select(folder);
  auto pairs = client->move(UIDSet({1, 3}), folder + "-target");
  EXPECT_EQ(pairs, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {3, 2}}));
  auto left = client->fetchByUID(1, 3, FetchItems::flagsOnly());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].uid, 2u);
  // The fallback marks messages \Deleted before expunging; the one that stays must not have been
  // marked along the way.
  EXPECT_FALSE(left[0].hasFlag("\\Deleted"));
  EXPECT_EQ(client->select(folder + "-target").messageCount, 2u);
}

TEST_F(ImapClientDovecot, MoveWithTheCommand) { expectMoved(*server_, "MoveSource"); }

TEST_F(ImapClientDovecot, MoveFallsBackToCopyDeleteExpunge) {
  Dovecot::Options options;
  options.removedCapabilities = {"MOVE"};
  Dovecot noMove(options);
  auto probe = signedIn(noMove);
  // Checks that the server really lacks MOVE, since otherwise expectMoved would pass by way of the
  // command and the fallback would go untested. UIDPLUS has to remain: it reports the UIDs of the
  // copies and allows an expunge limited to given UIDs.
  EXPECT_FALSE(probe->hasCapability("MOVE"));
  EXPECT_TRUE(probe->hasCapability("UIDPLUS"));
  expectMoved(noMove, "FallbackSource");
}

// What settles a move finds a message's copy: its Message-ID, or without
// one sender, subject, date and size together; from a UID on.
TEST_F(ImapClientDovecot, SearchByWhatAMessageCarries) {
  // The folder is new, so these messages get UIDs 1 to 4 in this order: 2 is the one without a
  // Message-ID, while 3 and 4 share one.
  server_->seed("carol", "Search",
                {Dovecot::sampleMessage(1), Dovecot::sampleMessageWithoutID(2), Dovecot::sampleMessage(2),
                 Dovecot::sampleMessageThroughList(2)});
  auto client = signedIn(*server_, "carol");
  client->select("Search");
  FetchItems sizes;
  sizes.size = true;
  // The size is asked of the server rather than taken from the seeded text, because the search
  // compares with the size the server counts.
  auto bare = client->fetchByUID(2, 2, sizes);
  ASSERT_EQ(bare.size(), 1u);
  ASSERT_TRUE(bare[0].size);
  const auto sent = Date::fromUnix(1'797'152'400);  // Sun, 13 Dec 2026 09:00:00 +0000
  auto withoutID = [&](std::optional<Date> on, std::optional<uint32_t> size) {
    ImapClient::SearchKeys keys;
    keys.from = "sender2@example.com";
    keys.subject = "Message 2";
    keys.sentOn = on;
    keys.size = size;
    return keys;
  };
  struct Case {
    const char* name;
    ImapClient::SearchKeys keys;
    std::vector<uint32_t> found;
  };
  // Sender, subject and date alone match UIDs 2, 3 and 4; adding the size narrows that to 2. In
  // IMAP a range such as 9:* still covers the highest message, here UID 4, yet a search from UID 9
  // must find nothing.
  const std::vector<Case> cases = {
      {"Message-ID twice", {.messageID = "<message-2@example.com>"}, {3, 4}},
      {"Message-ID from a UID on", {.fromUID = 4, .messageID = "<message-2@example.com>"}, {4}},
      {"sender, subject, date and size", withoutID(sent, static_cast<uint32_t>(*bare[0].size)), {2}},
      {"sender, subject and date", withoutID(sent, std::nullopt), {2, 3, 4}},
      {"another day", withoutID(sent.adding(7 * 24 * 3600), std::nullopt), {}},
      {"another size", withoutID(sent, static_cast<uint32_t>(*bare[0].size + 40)), {}},
      {"beyond the highest UID", {.fromUID = 9}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(client->search(c.keys), c.found);
  }
  // Empty keys must be refused with an error rather than answered with all four UIDs, since a
  // caller would take those for copies of its message.
  try {
    client->search({});
    ADD_FAILURE() << "a search without keys matches everything";
  } catch (const ImapError& error) {
    EXPECT_EQ(error.kind(), ImapError::Kind::commandFailed);
  }
}

TEST_F(ImapClientDovecot, AppendStoreCopyExpungeAndFolders) {
  auto client = signedIn(*server_);
  client->createMailbox("Work");
  auto date = Date::fromUnix(1700000000);
  auto appended = client->append("Work", Dovecot::sampleMessage(7), {"\\Draft", "\\Seen"}, date);
  ASSERT_EQ(appended.size(), 1u);
  // Work is new, so the two appended messages have UIDs 1 and 2, which the steps below use
  // directly.
  client->append("Work", Dovecot::sampleMessage(8), {}, std::nullopt);
  client->select("Work");
  auto summaries = client->fetchByUID(1, 2, FetchItems::headers());
  ASSERT_EQ(summaries.size(), 2u);
  EXPECT_EQ(summaries[0].uid, appended[0]);
  EXPECT_TRUE(summaries[0].hasFlag("\\Draft"));
  // The date given to append must come back as the internal date, not the time of the append.
  EXPECT_EQ(summaries[0].internalDate, date);

  client->storeFlags({"\\Flagged"}, UIDSet({2}), StoreMode::add);
  // UID 1 was appended with \Seen, so this tests a real removal; UID 2 started without flags.
  client->storeFlags({"\\Seen"}, UIDSet({1}), StoreMode::remove);
  auto flags = client->fetchByUID(1, 2, FetchItems::flagsOnly());
  EXPECT_FALSE(flags[0].hasFlag("\\Seen"));
  EXPECT_TRUE(flags[1].hasFlag("\\Flagged"));

  auto copied = client->copy(UIDSet({1, 2}), "Archive");
  EXPECT_EQ(copied.size(), 2u);

  // UID EXPUNGE removes exactly the set, not other \Deleted messages.
  client->storeFlags({"\\Deleted"}, UIDSet({1, 2}), StoreMode::add);
  client->expunge(UIDSet({2}));
  // Both messages are marked \Deleted but only UID 2 was named, so UID 1 must survive. An expunge
  // of the whole folder would leave nothing.
  auto remaining = client->fetchByUID(1, 2, FetchItems::flagsOnly());
  ASSERT_EQ(remaining.size(), 1u);
  EXPECT_EQ(remaining[0].uid, 1u);

  client->renameMailbox("Work", "Work Renamed");
  client->createMailbox("Spare");
  client->deleteMailbox("Spare");
  std::set<std::string> names;
  for (const auto& m : client->listMailboxes()) names.insert(m.name);
  EXPECT_TRUE(names.count("Work Renamed"));
  EXPECT_FALSE(names.count("Work"));
  EXPECT_FALSE(names.count("Spare"));

  try {
    client->select("Does Not Exist");
    ADD_FAILURE();
  } catch (const ImapError& error) {
    EXPECT_EQ(error.kind(), ImapError::Kind::selectFailed);
  }
  try {
    client->createMailbox("Work Renamed");
    ADD_FAILURE();
  } catch (const ImapError& error) {
    EXPECT_EQ(error.kind(), ImapError::Kind::commandFailed);
  }
  // A command the server refuses is an error for the caller only; the connection stays open for
  // the next command.
  EXPECT_TRUE(client->isConnected());
  client->logout();
  EXPECT_FALSE(client->isConnected());
}

// Uses no shared fixture, so it has to trust the test authority itself before signing in.
TEST(DovecotFixture, SeparatorNoselectAndSpecialUseThatDisagreesWithNames) {
  TestCA::shared().trust();
  Dovecot::Options options;
  options.separator = '.';
  options.standardFolders = false;
  // The names are set against the attributes: "Sent" is marked \Drafts and "Outbox" is marked
  // \Sent. Archive cannot be selected, but its child can, and the child's name is joined with the
  // '.' separator.
  options.folders = {{"Sent", "\\Drafts", false}, {"Outbox", "\\Sent", false}, {"Archive", std::nullopt, true}};
  Dovecot server(options);
  server.seed("alice", "Outbox", {Dovecot::sampleMessage(1)});
  auto client = signedIn(server);
  std::map<std::string, Mailbox> byName;
  for (auto& m : client->listMailboxes()) byName[m.name] = m;
  ASSERT_TRUE(byName.count("Sent") && byName.count("Outbox") && byName.count("Archive") &&
              byName.count("Archive.Child"));
  EXPECT_TRUE(byName["Sent"].hasAttribute("\\Drafts"));
  EXPECT_TRUE(byName["Outbox"].hasAttribute("\\Sent"));
  EXPECT_FALSE(byName["Archive"].isSelectable());
  EXPECT_TRUE(byName["Archive.Child"].isSelectable());
  EXPECT_EQ(byName["Archive.Child"].delimiter, '.');
  EXPECT_EQ(client->select("Outbox").messageCount, 1u);
}

// Declared last in the suite: see the note on the order of cases.
TEST_F(ImapClientDovecot, WrongAndRightSignIns) {
  const std::string wrong = "wrong-secret-1234";
  struct Case {
    bool oauth;
    // Used as the password or as the XOAUTH2 token, depending on oauth. An empty failure means the
    // sign-in must succeed.
    std::string secret;
    std::optional<ImapError::Kind> failure;
  };
  // Successes first: after a failure Dovecot delays the next sign-in from
  // the same address by a few seconds.
  const Case cases[] = {
      {false, "alice-password", std::nullopt},
      {true, "alice-password", std::nullopt},
      {false, wrong, ImapError::Kind::loginFailed},
      {true, wrong, ImapError::Kind::authenticationFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.oauth ? "XOAUTH2" : "LOGIN");
    // Each attempt has a new connection, so a refused or finished sign-in cannot affect the next
    // through the client's state.
    ImapClient client(settingsFor(*server_, TransportSecurity::tls));
    client.connect();
    try {
      if (c.oauth) {
        client.authenticateXOAUTH2("alice", c.secret);
      } else {
        client.login("alice", c.secret);
      }
      EXPECT_FALSE(c.failure);
      EXPECT_TRUE(client.hasCapability("MOVE"));  // the post-login list
      client.logout();
    } catch (const ImapError& error) {
      ASSERT_TRUE(c.failure) << error.what();
      EXPECT_EQ(error.kind(), *c.failure);
      // A server may repeat the command in its answer, so the error text is searched for the
      // secret itself.
      EXPECT_EQ(std::string(error.what()).find(c.secret), std::string::npos);
      EXPECT_TRUE(client.isConnected());  // a refused sign-in leaves the connection usable
    }
  }
}

}  // namespace
}  // namespace quillmere::imap
