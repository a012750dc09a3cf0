#include "engine/OutboxSender.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "base/Base64.h"
#include "engine/PushChanges.h"
#include "net/imap/Decoders.h"
#include "net/imap/Envelope.h"
#include "net/imap/MessageSummary.h"
#include "net/smtp/MessageBuilder.h"
#include "tests/support/Dovecot.h"
#include "tests/support/Loopback.h"
#include "tests/support/SessionStandIn.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/StoreSeed.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using testing::Dovecot;
using testing::SessionStandIn;
using testing::SmtpServer;
using testing::TestCA;

Dovecot::Options users() {
  Dovecot::Options options;
  options.users = {{"sender", "sender-password"}, {"nosent", "nosent-password"}, {"robin", "robin-password"},
                   {"marian", "marian-password"}, {"friar", "friar-password"}, {"tuck", "tuck-password"},
                   {"early", "early-password"}, {"handed", "handed-password"}, {"silent", "silent-password"},
                   {"dropped", "dropped-password"}, {"slowreply", "slowreply-password"}};
  return options;
}

class OutboxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestCA::shared().trust();
    dovecot_ = new Dovecot(users());
    smtp_ = new SmtpServer();
  }
  static void TearDownTestSuite() {
    delete dovecot_;
    delete smtp_;
  }

  // A stand-in session whose account sends through the test SMTP server.
  std::unique_ptr<SessionStandIn> session(const std::string& user, int smtpPort = 0,
                                          const std::optional<std::filesystem::path>& storePath = std::nullopt) {
    auto stand = std::make_unique<SessionStandIn>(*dovecot_, user, storePath);
    stand->account.address = "robin@quill.example";
    stand->account.displayName = "Robin Hood";
    stand->account.aliases = {"merry@men.example"};
    stand->account.smtpHost = "localhost";
    stand->account.smtpPort = smtpPort ? smtpPort : smtp_->port();
    stand->account.smtpSecurity = ConnectionSecurity::startTLS;
    stand->account.username = smtp_->options().user;
    return stand;
  }
  OutgoingContext contextOf(SessionStandIn& stand, Date& now) {
    auto context = stand.context();
    context.password = smtp_->options().password;
    context.now = [&now] { return now; };
    return context;
  }

  // A child process that queues one message to `to` and sends the outbox,
  // `prepare` setting where it dies; it never returns in the child.
  pid_t sendInChild(const char* user, const std::filesystem::path& storePath, const std::string& subject,
                    const char* to, const std::function<void(OutgoingContext&)>& prepare) {
    pid_t child = ::fork();
    if (child != 0) return child;
    try {
      auto stand = session(user, 0, storePath);
      Date now = Date::now();
      auto context = contextOf(*stand, now);
      prepare(context);
      OutgoingMessage message;
      message.accountID = stand->account.id;
      message.to = {{"", to}};
      message.subject = subject;
      stand->store->enqueueOutgoing(message, now);
      OutboxSender::sendOutbox(context);
    } catch (...) {
    }
    ::_exit(3);
  }

  static Dovecot* dovecot_;
  static SmtpServer* smtp_;
};
Dovecot* OutboxTest::dovecot_ = nullptr;
SmtpServer* OutboxTest::smtp_ = nullptr;

// The decoded parts of the one message in the folder: content type (or the
// file name of an attachment) -> bytes.
std::map<std::string, std::string> partsOf(SessionStandIn& stand, const std::string& folder) {
  auto reader = stand.observer();
  reader->select(folder);
  std::map<std::string, std::string> parts;
  imap::FetchItems items;
  items.bodyStructure = true;
  for (const auto& summary : reader->fetchFromUID(1, items)) {
    for (const auto& part : summary.parts) {
      auto bytes = reader->fetchPart(*summary.uid, part.sectionText());
      std::optional<std::string_view> encoding;
      if (part.encoding) encoding = *part.encoding;
      auto key = part.filename ? "file " + *part.filename : part.contentType.substr(0, part.contentType.find(';'));
      parts[key] = imap::decodeTransferEncoding(bytes, encoding);
    }
  }
  return parts;
}

TEST_F(OutboxTest, ASentMailArrivesWholeWithBccOnlyInTheEnvelope) {
  dovecot_->seed("sender", "INBOX", {Dovecot::sampleMessage(1)});
  auto stand = session("sender");
  auto replied = stand->ingest("INBOX").at(1);
  Date now = Date::now();
  auto context = contextOf(*stand, now);

  std::string longLine(2000, 'x');
  OutgoingMessage message;
  message.accountID = stand->account.id;
  message.fromAddress = "merry@men.example";
  message.to = {{"Marian", "marian@castle.example"}};
  message.cc = {{"", "tuck@abbey.example"}};
  message.bcc = {{"Little John", "john@forest.example"}};
  message.subject = "Über die Brücke\r\nBcc: evil@x.example";
  message.text = "First line\r\n.\r\n" + longLine + "\r\nEnd";
  message.html = "<p>Hello <b>there</b></p>";
  message.attachments = {{"map\r\nX-Evil: 1.txt", "text/plain", Bytes{'m', 'a', 'p', '!'}}};
  message.inReplyTo = "<message-1@example.com>";
  message.references = {"<root@example.com>", "<message-1@example.com>"};
  message.repliedMessageRowID = replied;
  stand->store->enqueueOutgoing(message, now);
  size_t before = smtp_->received().size();

  OutboxSender::sendOutbox(context);

  auto received = smtp_->received();
  ASSERT_EQ(received.size(), before + 1);
  const auto& mail = received.back();
  EXPECT_TRUE(stand->store->outbox().empty());
  EXPECT_EQ(mail.mailFrom, "merry@men.example");
  EXPECT_EQ(mail.recipients,
            (std::vector<std::string>{"marian@castle.example", "tuck@abbey.example", "john@forest.example"}));
  auto head = mail.data.substr(0, mail.data.find("\r\n\r\n") + 2);
  EXPECT_NE(head.find("From: Robin Hood <merry@men.example>\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("To: Marian <marian@castle.example>\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("Cc: tuck@abbey.example\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("In-Reply-To: <message-1@example.com>\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("References: <root@example.com> <message-1@example.com>\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("References:"), head.rfind("References:"));
  EXPECT_NE(head.find("@quill.example>\r\n"), head.npos);
  EXPECT_NE(head.find("Subject: =?"), std::string::npos) << head;
  for (const char* absent : {"\r\nBcc:", "john@forest.example", "\r\nX-Evil"}) {
    EXPECT_EQ(mail.data.find(absent), std::string::npos) << absent;
  }
  // The copy in Sent: the same bytes, seen, every part intact.
  auto parts = partsOf(*stand, "Sent");
  EXPECT_EQ(parts["text/plain"], message.text);
  EXPECT_EQ(parts["text/html"], *message.html);
  EXPECT_EQ(parts["file map  X-Evil: 1.txt"], "map!");
  auto sent = stand->serverFlags("Sent");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent.begin()->second.count("\\Seen"));
  EXPECT_TRUE(stand->fullSyncWanted);
  pushPendingChanges(context, stand->client());
  EXPECT_TRUE(stand->serverFlags("INBOX")[1].count("\\Answered"));
}

// A stop between the server's acceptance and the Sent copy: after a restart
// the message is never sent again, and gets its one Sent copy and \Answered.
// A stop anywhere between the server's acceptance and the item leaving the
// outbox ends, after a restart, in one delivery and one Sent copy.
TEST_F(OutboxTest, AStopAfterTheServerAcceptedFinishesWithOneDeliveryAndOneCopy) {
  struct Stopped {};
  struct Case {
    const char* user;
    bool afterCopy;  // stopped after the Sent copy, else right after acceptance
  };
  for (const Case c : {Case{"robin", false}, Case{"marian", true}}) {
    SCOPED_TRACE(c.user);
    dovecot_->seed(c.user, "INBOX", {Dovecot::sampleMessage(1)});
    auto stand = session(c.user);
    auto replied = stand->ingest("INBOX").at(1);
    Date now = Date::fromUnix(1'800'000'000);
    auto context = contextOf(*stand, now);
    (c.afterCopy ? context.afterCopiedToSent : context.afterAccepted) = [] { throw Stopped{}; };
    OutgoingMessage message;
    message.accountID = stand->account.id;
    message.to = {{"", "marian@castle.example"}};
    message.subject = std::string("Only once to ") + c.user;
    message.repliedMessageRowID = replied;
    stand->store->enqueueOutgoing(message, now);
    size_t before = smtp_->received().size();

    EXPECT_THROW(OutboxSender::sendOutbox(context), Stopped);
    EXPECT_EQ(smtp_->received().size(), before + 1);
    EXPECT_EQ(stand->serverFlags("Sent").size(), c.afterCopy ? 1u : 0u);
    EXPECT_TRUE(stand->store->outbox().empty());  // neither failed nor scheduled

    // The restart, long after: the claim is not released as failed, the
    // message not claimed again.
    now = now.adding(3600);
    auto restarted = contextOf(*stand, now);
    EXPECT_EQ(stand->store->releaseStaleClaims(OutboxSender::kStaleClaimAge, now), 0);
    OutboxSender::sendOutbox(restarted);
    OutboxSender::sendOutbox(restarted);
    EXPECT_EQ(smtp_->received().size(), before + 1);
    EXPECT_NE(smtp_->received().back().data.find("Subject: " + message.subject), std::string::npos);
    EXPECT_EQ(stand->serverFlags("Sent").size(), 1u);
    EXPECT_TRUE(stand->store->acceptedOutgoing(stand->account.id).empty());
    EXPECT_TRUE(stand->store->outbox().empty());
    pushPendingChanges(restarted, stand->client());
    EXPECT_TRUE(stand->serverFlags("INBOX")[1].count("\\Answered"));
  }
}

// The program killed after the server kept the message and before its 250
// arrived (the server holds the reply): after a restart the message is never
// sent again. When the Sent folder holds its Message-ID (a server that files
// sent mail itself, as Gmail does) it counts as sent; otherwise it fails at
// once, saying it may have gone, instead of sitting claimed for ten minutes.
TEST_F(OutboxTest, AKillBeforeTheServersReplyNeverSendsTwiceAndSaysWhatIsKnown) {
  struct Case {
    const char* user;
    bool serverFilesACopy;
  };
  for (const Case c : {Case{"friar", false}, Case{"tuck", true}}) {
    SCOPED_TRACE(c.user);
    testing::TempDir dir;
    const auto storePath = dir / "mail.sqlite";
    const std::string subject = std::string("Held for ") + c.user;
    size_t before = smtp_->received().size();

    // The child waits for the 250 until killed.
    pid_t child = sendInChild(c.user, storePath, subject, "hold-reply@castle.example", [](OutgoingContext&) {});
    ASSERT_GE(child, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (smtp_->received().size() == before && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before the server kept the message";
    ASSERT_EQ(smtp_->received().size(), before + 1);
    if (c.serverFilesACopy) {
      dovecot_->seed(c.user, "Sent", {smtp_->received().back().data}, "S");
    }

    auto restarted = session(c.user, 0, storePath);
    Date now = Date::now();
    auto context = contextOf(*restarted, now);
    OutboxSender::sendOutbox(context);
    OutboxSender::sendOutbox(context);

    EXPECT_EQ(smtp_->received().size(), before + 1);
    EXPECT_EQ(restarted->serverFlags("Sent").size(), c.serverFilesACopy ? 1u : 0u);
    EXPECT_TRUE(restarted->store->acceptedOutgoing(restarted->account.id).empty());
    auto items = restarted->store->outbox();
    if (c.serverFilesACopy) {
      EXPECT_TRUE(items.empty());
    } else {
      ASSERT_EQ(items.size(), 1u);
      EXPECT_EQ(items[0].message.subject, subject);
      EXPECT_FALSE(items[0].isSending);
      EXPECT_EQ(items[0].error, OutboxSender::kInterruptedText);
    }
  }
}

// The program killed after the claim: before any SMTP connection (while the
// sign-in secret is fetched), or right after the hand-over was recorded.
// A send that never reached the hand-over goes back to the queue and goes
// out once after the restart; one that may have reached the server is never
// sent again and says so.
TEST_F(OutboxTest, AKillBeforeTheHandOverSendsOnceAfterTheRestart) {
  struct Case {
    const char* user;
    bool afterHandOver;
  };
  for (const Case c : {Case{"early", false}, Case{"handed", true}}) {
    SCOPED_TRACE(c.user);
    testing::TempDir dir;
    const auto storePath = dir / "mail.sqlite";
    const std::string subject = std::string("Killed early for ") + c.user;
    size_t before = smtp_->received().size();

    pid_t child = sendInChild(c.user, storePath, subject, "marian@castle.example", [&c](OutgoingContext& context) {
      if (c.afterHandOver) {
        context.afterHandOver = [] { ::raise(SIGKILL); };
      } else {
        context.credential = [](const Account&, const std::string&) -> std::string {
          ::raise(SIGKILL);
          return "";
        };
      }
    });
    ASSERT_GE(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the send ended before the kill";
    ASSERT_EQ(smtp_->received().size(), before);

    auto restarted = session(c.user, 0, storePath);
    Date now = Date::now();
    auto context = contextOf(*restarted, now);
    OutboxSender::sendOutbox(context);
    OutboxSender::sendOutbox(context);

    auto items = restarted->store->outbox();
    if (c.afterHandOver) {
      EXPECT_EQ(smtp_->received().size(), before);
      ASSERT_EQ(items.size(), 1u);
      EXPECT_EQ(items[0].error, OutboxSender::kInterruptedText);
      continue;
    }
    ASSERT_EQ(smtp_->received().size(), before + 1);
    EXPECT_NE(smtp_->received().back().data.find("Subject: " + subject), std::string::npos);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(restarted->serverFlags("Sent").size(), 1u);
  }
}

// The server kept the message but its 250 never came: the send fails and
// is not tried again on its own, but its bytes stay. Once a reply shows the
// message went out, the item is finished as sent, with the Sent copy made
// from the very bytes the server kept.
TEST_F(OutboxTest, AMessageWithoutIts250GetsItsSentCopyOnceARepliesShowsItWent) {
  auto stand = session("silent");
  Date now = Date::fromUnix(1'800'000'000);
  auto context = contextOf(*stand, now);
  context.smtpLimits.afterContent = std::chrono::milliseconds(500);
  OutgoingMessage message;
  message.accountID = stand->account.id;
  message.to = {{"", "hold-answer@castle.example"}};
  message.subject = "Was it sent?";
  stand->store->enqueueOutgoing(message, now);
  size_t before = smtp_->received().size();

  OutboxSender::sendOutbox(context);
  ASSERT_EQ(smtp_->received().size(), before + 1);
  auto items = stand->store->outbox();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FALSE(items[0].error.empty());
  OutboxSender::sendOutbox(context);
  EXPECT_EQ(smtp_->received().size(), before + 1);  // never again by itself
  EXPECT_TRUE(stand->serverFlags("Sent").empty());

  const std::string kept = smtp_->received().back().data;
  auto id = imap::MessageID::parseList(imap::HeaderFields::parse(kept).value("Message-ID").value_or(""));
  ASSERT_FALSE(id.empty());
  auto reply = testing::makeHeader(1, "<reply-1@castle.example>", "marian@castle.example");
  reply.inReplyTo = id.front().bracketed();
  testing::addMessage(*stand->store, stand->account.id, stand->folderID("INBOX"), reply);

  OutboxSender::sendOutbox(context);
  EXPECT_TRUE(stand->store->outbox().empty());
  EXPECT_EQ(smtp_->received().size(), before + 1);
  auto sent = stand->observer();
  sent->select("Sent");
  auto copies = sent->searchHeader("Message-ID", id.front().bracketed());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(sent->fetchPart(copies[0], ""), kept);
}

// The server takes the message, then closes the connection instead of
// answering, or falls silent until the time limit: either way it may have
// been sent. The item fails for good saying so, and is never sent again by
// itself.
TEST_F(OutboxTest, AnAnswerLostAfterTheHandOverSaysItMayHaveBeenSent) {
  struct Case {
    const char* user;
    const char* to;
  };
  for (const Case c : {Case{"dropped", "drop-answer@castle.example"}, Case{"slowreply", "hold-answer@castle.example"}}) {
    SCOPED_TRACE(c.user);
    auto stand = session(c.user);
    Date now = Date::fromUnix(1'800'000'000);
    auto context = contextOf(*stand, now);
    context.smtpLimits.afterContent = std::chrono::milliseconds(500);
    OutgoingMessage message;
    message.accountID = stand->account.id;
    message.to = {{"", c.to}};
    message.subject = std::string("Lost answer for ") + c.user;
    stand->store->enqueueOutgoing(message, now);
    size_t before = smtp_->received().size();

    OutboxSender::sendOutbox(context);
    now = now.adding(3600);
    OutboxSender::sendOutbox(context);

    EXPECT_EQ(smtp_->received().size(), before + 1);
    auto items = stand->store->outbox();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].error, OutboxSender::kUnansweredText);
    EXPECT_FALSE(items[0].isSending);
  }
}

TEST_F(OutboxTest, AClosedPortIsRetriedAfter30To120SecondsThenFails) {
  int closed = testing::unusedLoopbackPort();
  auto stand = session("nosent", closed);
  Date now = Date::fromUnix(1'800'000'000);
  auto context = contextOf(*stand, now);
  OutgoingMessage message;
  message.accountID = stand->account.id;
  message.to = {{"", "marian@castle.example"}};
  auto id = stand->store->enqueueOutgoing(message, now);

  for (int attempt = 1; attempt <= 4; ++attempt) {
    OutboxSender::sendOutbox(context);
    auto items = stand->store->outbox();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].error, "");
    EXPECT_EQ(items[0].sendAt.secondsSince1970, now.secondsSince1970 + 30.0 * attempt) << attempt;
    EXPECT_FALSE(items[0].isSending);
    // Not yet due: nothing happens.
    OutboxSender::sendOutbox(context);
    EXPECT_EQ(stand->store->outbox()[0].attempts, attempt);
    now = items[0].sendAt;
  }
  OutboxSender::sendOutbox(context);
  auto items = stand->store->outbox();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, id);
  EXPECT_EQ(items[0].error, "localhost could not be reached.");
  EXPECT_EQ(items[0].attempts, 5);
}

TEST_F(OutboxTest, RefusalsAreFinalAtOnceButA4xxWaits) {
  auto stand = session("nosent");
  Date now = Date::now();
  auto context = contextOf(*stand, now);
  struct Case {
    const char* name;
    std::string password;
    std::string recipient;
    bool final;
  };
  std::vector<Case> cases = {
      {"refused AUTH", "wrong password", "marian@castle.example", true},
      {"550 RCPT", smtp_->options().password, "reject-me@castle.example", true},
      {"451 RCPT", smtp_->options().password, "busy-now@castle.example", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    context.password = c.password;
    OutgoingMessage message;
    message.accountID = stand->account.id;
    message.to = {{"", c.recipient}};
    auto id = stand->store->enqueueOutgoing(message, now);
    OutboxSender::sendOutbox(context);
    for (const auto& item : stand->store->outbox()) {
      if (item.id != id) continue;
      EXPECT_EQ(item.attempts, 1);
      EXPECT_EQ(item.error.empty(), !c.final) << item.error;
      if (!c.final) {
        EXPECT_EQ(item.sendAt.secondsSince1970, now.secondsSince1970 + 30);
      }
      stand->store->removeOutgoing(id);
    }
  }
}

TEST_F(OutboxTest, AStaleClaimIsNeverSentAgainAndOtherAccountsAreLeftAlone) {
  auto stand = session("nosent");
  Date now = Date::now();
  auto context = contextOf(*stand, now);
  OutgoingMessage message;
  message.accountID = stand->account.id;
  message.to = {{"", "marian@castle.example"}};
  auto claimed = stand->store->enqueueOutgoing(message, now);
  ASSERT_TRUE(stand->store->claimOutgoing(claimed, now));  // a send that never finished
  OutgoingMessage other = message;
  other.accountID = "someone-else";
  stand->store->enqueueOutgoing(other, now);
  OutgoingMessage later = message;
  stand->store->enqueueOutgoing(later, now.adding(1));
  size_t before = smtp_->received().size();

  now = now.adding(601);
  OutboxSender::sendOutbox(context);

  EXPECT_EQ(smtp_->received().size(), before + 1);  // only the later one
  for (const auto& item : stand->store->outbox()) {
    if (item.id == claimed) {
      EXPECT_EQ(item.error, "Quillmere stopped while sending this. Check your Sent folder before trying again.");
    } else {
      EXPECT_EQ(item.message.accountID, "someone-else");
      EXPECT_EQ(item.attempts, 0);
    }
  }
}

}  // namespace
}  // namespace quillmere
