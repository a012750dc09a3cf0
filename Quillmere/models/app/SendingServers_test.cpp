// Sending from the model end to end: the engine's session against the test
// Dovecot and SMTP servers, with real time and short delays.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "models/app/AppModel.h"
#include "models/testing/ServerAccountTesting.h"
#include "net/imap/ImapClient.h"
#include "tests/support/Dovecot.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::Dovecot;
using testing::SmtpServer;
using testing::waitUntil;
using SteadyClock = std::chrono::steady_clock;

// One IMAP server and one SMTP server serve the whole suite, while each test gets its own home
// directory and model. The SMTP server therefore still holds mail from earlier tests, so a test
// must use a subject that no other test uses.
class AppModelSendingServers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::useTestServers();
    dovecot_ = new Dovecot();
    smtp_ = new SmtpServer(testing::aliceSmtpOptions());
  }
  static void TearDownTestSuite() {
    delete smtp_;
    delete dovecot_;
  }

  // The account is stored in the data directory before the model is built on that same directory.
  // A failed wait here ends the test before its body runs.
  void SetUp() override {
    testing::storeAccount(home_.home() / "data", testing::aliceAccount(dovecot_->imapsPort(), smtp_->port()));
    model_ = std::make_unique<AppModel>(testing::serverModelOptions(home_.home() / "data"));
    model_->setInboxSplit(InboxSplit::all);
    ASSERT_TRUE(waitUntil([&] { return !model_->accounts().empty(); }, 30s));
  }

  ComposerDraft draft(const std::string& subject) {
    ComposerDraft made;
    made.title = "New message";
    made.accountID = "acct";
    made.to = "Bob <bob@example.org>";
    made.subject = subject;
    made.body = "Body of " + subject;
    return made;
  }
  // The line end is part of the search, so "Later" does not match a message whose subject is
  // "Later on". The match is returned as a copy, or nothing if there is none yet.
  static std::optional<SmtpServer::Received> received(const std::string& subject) {
    for (const auto& message : smtp_->received()) {
      if (message.data.find("Subject: " + subject + "\r\n") != std::string::npos) return message;
    }
    return std::nullopt;
  }
  static bool arrives(const std::string& subject) {
    return waitUntil([&] { return received(subject).has_value(); }, 60s);
  }
  // Measured on the steady clock, so a change of the system time cannot shorten or stretch it.
  static double secondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
  }

  // Declared before the model, so it is destroyed after it: the model's files outlive the model.
  testing::ScopedHome home_;
  std::unique_ptr<AppModel> model_;
  static Dovecot* dovecot_;
  static SmtpServer* smtp_;
};
Dovecot* AppModelSendingServers::dovecot_ = nullptr;
SmtpServer* AppModelSendingServers::smtp_ = nullptr;

// The start is taken before the send and the arrival is noticed only by polling, so the measured
// time can only err upwards and the lower bound of 1.5 seconds holds.
TEST_F(AppModelSendingServers, AMessageLeavesAfterTheUndoDelay) {
  model_->setUndoSendDelay(1.5);
  auto start = SteadyClock::now();
  model_->send(draft("After the delay"));
  EXPECT_EQ(model_->toast()->message, "Sending to Bob");
  ASSERT_TRUE(arrives("After the delay"));
  EXPECT_GE(secondsSince(start), 1.5);
  auto message = *received("After the delay");
  EXPECT_EQ(message.recipients, std::vector<std::string>{"bob@example.org"});
  EXPECT_NE(message.data.find("Body of After the delay"), std::string::npos);
  // The row may outlast the server's receipt of the message for a moment, so this waits instead of
  // checking once.
  ASSERT_TRUE(waitUntil([&] { return model_->store()->outbox().empty(); }, 30s));
}

TEST_F(AppModelSendingServers, AMessageUndoneInsideTheDelayNeverReachesTheServer) {
  model_->setUndoSendDelay(2);
  model_->send(draft("Undone"));
  model_->runToastAction();
  ASSERT_TRUE(model_->composer());
  EXPECT_EQ(model_->composer()->subject, "Undone");
  // A message sent after it goes out; the undone one, due earlier, would
  // have gone first.
  model_->setComposer(std::nullopt);
  model_->send(draft("Sent instead"));
  ASSERT_TRUE(arrives("Sent instead"));
  EXPECT_FALSE(received("Undone"));
}

TEST_F(AppModelSendingServers, AScheduledMessageLeavesAtItsTime) {
  auto start = SteadyClock::now();
  // The send time is read after the start was taken, so three seconds is a valid lower bound for
  // the arrival.
  model_->send(draft("Later"), model_->now().adding(3));
  EXPECT_TRUE(model_->toast()->message.starts_with("Scheduled for ")) << model_->toast()->message;
  // The card has to be seen before the row leaves, which gives the model about three seconds to
  // list it.
  ASSERT_TRUE(waitUntil([&] { return model_->scheduled().size() == 1; }, 30s));
  ASSERT_TRUE(arrives("Later"));
  EXPECT_GE(secondsSince(start), 3);
  ASSERT_TRUE(waitUntil([&] { return model_->scheduled().empty(); }, 30s));
}

TEST_F(AppModelSendingServers, AReplysParentIsAnsweredOnTheServer) {
  dovecot_->seed("alice", "INBOX", {Dovecot::sampleMessage(8801, "Are you coming?")});
  model_->engine()->nudge("acct", true);
  // Searches afresh at each call, since an iterator kept from an earlier poll may point into a
  // list that has changed since.
  auto shown = [&] {
    return std::find_if(model_->threads().begin(), model_->threads().end(),
                        [](const ThreadSummary& thread) { return thread.subject == "Message 8801"; });
  };
  ASSERT_TRUE(waitUntil([&] { return shown() != model_->threads().end(); }, 60s));
  model_->setSelectedThreadID(shown()->id());
  // The quote checked below comes from the parent's text, so the reply waits until that body is
  // loaded.
  ASSERT_TRUE(waitUntil([&] { return model_->messages().size() == 1 && model_->messages()[0].isBodyLoaded; }, 30s));

  model_->setUndoSendDelay(0.5);
  model_->reply(false);
  ASSERT_TRUE(model_->composer());
  ComposerDraft reply = *model_->composer();
  // The server's envelope gives a Reply-To (the From when the header is
  // absent), and a Reply-To is used without a name.
  EXPECT_EQ(reply.to, "sender8801@example.com");
  reply.body = "Yes." + reply.body;
  model_->send(reply);
  ASSERT_TRUE(arrives("Re: Message 8801"));
  auto sent = *received("Re: Message 8801");
  EXPECT_NE(sent.data.find("In-Reply-To: <message-8801@example.com>"), std::string::npos);
  EXPECT_NE(sent.data.find("> Are you coming?"), std::string::npos);

  // A connection of the test's own reads the flag from the server, so the result does not rest on
  // what the model believes.
  imap::ConnectionSettings settings;
  settings.host = Dovecot::kHost;
  settings.port = dovecot_->imapsPort();
  imap::ImapClient client(settings);
  client.connect();
  client.login("alice", "alice-password");
  auto answered = [&] {
    // EXAMINE opens the mailbox read-only, so polling cannot change the flags it looks at.
    client.examine("INBOX");
    for (const auto& summary : client.fetchFromUID(1, imap::FetchItems::headers())) {
      auto id = summary.messageID();
      // A parent without the flag and a parent not found both give false, and the wait goes on.
      if (id && id->bracketed() == "<message-8801@example.com>") return summary.hasFlag("\\Answered");
    }
    return false;
  };
  EXPECT_TRUE(waitUntil(answered, 30s));
}

}  // namespace
}  // namespace quillmere
