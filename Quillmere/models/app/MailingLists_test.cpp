// Leaving mailing lists: the one-click request against an HTTPS server of
// the test's own, the web page through the desktop, the mail through the
// outbox; the record in the settings; the subscriptions view's state.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "models/base/Background.h"
#include "models/testing/AppModelComposerFixture.h"
#include "models/testing/AppModelFixture.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TestCA.h"
#include "text/Unsubscribe.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::HttpsServer;
using testing::TestCA;
using testing::waitUntil;

constexpr const char* kSender = "news@fold.example";

// Builds a stored header value that offers one-click: `url` in angle brackets, further targets
// from `more`, then the marker on its own line. With "U" and ", <M>" it gives "<U>, <M>", a
// newline and the marker.
std::string oneClick(const std::string& url, const std::string& more = "") {
  return "<" + url + ">" + more + "\n" + std::string(Unsubscribe::oneClickMarker);
}

class UnsubscribingTest : public testing::AppModelFixture {
 protected:
  // Runs once before the suite's tests, so that the server's certificate, issued by the test's own
  // authority, is accepted.
  static void SetUpTestSuite() { TestCA::shared().trust(); }
  bool toastIs(const std::string& message) {
    // Thirty seconds outlasts the 20 the request may block. The toast is optional, so its presence
    // is checked before its message.
    return waitUntil([&] { return model->toast() && model->toast()->message == message; }, 30s);
  }
  static std::vector<std::string> storedSenders() {
    // Reads the settings rather than the model, to show what was really written.
    return Settings::standard().stringList("unsubscribedSenders").value_or(std::vector<std::string>{});
  }

  // Each test gets its own fixture and so its own server, whose list of requests starts empty.
  HttpsServer server{TestCA::shared().localhost().certificateFile, TestCA::shared().localhost().keyFile};
};

TEST_F(UnsubscribingTest, OneClickSuccessRecordsTheSender) {
  server.setReply({.status = 202});
  // The value offers a mail address as well, yet the one-click request is the route taken.
  model->unsubscribe(oneClick(server.url("/u?id=7"), ", <mailto:leave@fold.example>"), "acct", "Fold", kSender);
  // Needs no wait: this toast is shown before the request goes to the background.
  EXPECT_EQ(model->toast()->message, "Unsubscribing from Fold\u2026");
  EXPECT_EQ(model->toast()->symbol, "envelope.badge.shield.half.filled");
  ASSERT_TRUE(toastIs("Unsubscribed. Fold shouldn't send you more mail."));
  EXPECT_EQ(model->toast()->tone, Tone::success);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body, "List-Unsubscribe=One-Click");
  EXPECT_EQ(model->unsubscribedSenders(), std::set<std::string>{"acct|news@fold.example"});
  EXPECT_EQ(storedSenders(), std::vector<std::string>{"acct|news@fold.example"});
  EXPECT_TRUE(desktop->openedURLs.empty());

  // The same address in other capitals, or of another account, is another key.
  model->recordUnsubscribed("acct", "News@Fold.example");
  model->recordUnsubscribed("other", kSender);
  EXPECT_EQ(storedSenders().size(), 3u);
}

TEST_F(UnsubscribingTest, ARefusedOneClickOpensTheWebPage) {
  // The web page is the first http or https target, the one-click request
  // goes to the first https one: here they differ.
  server.setReply({.status = 404});
  const std::string web = "http://fold.example/leave";
  model->unsubscribe("<" + web + ">, " + oneClick(server.url("/u")), "acct", "Fold", kSender);
  ASSERT_TRUE(toastIs("Fold needs you to confirm on their page."));
  EXPECT_EQ(model->toast()->symbol, "safari");
  // Can be checked as soon as the toast is there, because the page is opened before the toast is
  // shown.
  EXPECT_EQ(desktop->openedURLs, std::vector<std::string>{web});

  server.setReply({.status = 500});
  // Now a single https address is both the one-click target and the web page.
  model->unsubscribe(oneClick(server.url("/u")), "acct", "Fold", kSender);
  ASSERT_TRUE(waitUntil([&] { return desktop->openedURLs.size() == 2; }, 30s));
  EXPECT_EQ(desktop->openedURLs[1], server.url("/u"));
  // One request for each call: a refusal is not retried, and the desktop double only notes the
  // page.
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_TRUE(model->unsubscribedSenders().empty());
  EXPECT_TRUE(storedSenders().empty());
}

TEST_F(UnsubscribingTest, AnAnswerAfterTheModelIsGoneDoesNothing) {
  server.setHandler([](const testing::RecordedRequest&) {
    // Holds the reply back long enough for the model to be destroyed while the request is still
    // running.
    std::this_thread::sleep_for(300ms);
    return HttpsServer::Reply{};
  });
  model->unsubscribe(oneClick(server.url("/u")), "acct", "Fold", kSender);
  model.reset();
  // The order matters: first the background work ends, then the event loop runs whatever it queued
  // for the main thread. Checking sooner would pass without proving anything.
  ASSERT_TRUE(Background::waitUntilIdle(30s));
  QCoreApplication::processEvents();
  EXPECT_TRUE(storedSenders().empty());
}

TEST_F(UnsubscribingTest, WithoutOneClickOrMailTheWebPageOpensOrNothingIsOffered) {
  model->unsubscribe("<https://fold.example/leave>", "acct", "Fold", kSender);
  EXPECT_EQ(desktop->openedURLs, std::vector<std::string>{"https://fold.example/leave"});
  // Opening the page directly shows no toast, but the sender is recorded, unlike after a refused
  // one-click.
  EXPECT_EQ(model->toast(), std::nullopt);
  EXPECT_EQ(model->unsubscribedSenders().size(), 1u);

  // Without an engine a mail cannot go; neither can nothing usable.
  for (const char* value : {"<mailto:leave@fold.example>", "", "<ftp://fold.example>", "garbage"}) {
    // Each round has to produce its own toast; one left from the round before would satisfy the
    // checks.
    model->dismissToast();
    // Another address than above, so that a sender recorded by mistake would raise the count to
    // two.
    model->unsubscribe(value, "acct", "Fold", "other@fold.example");
    ASSERT_TRUE(model->toast()) << value;
    EXPECT_EQ(model->toast()->message, "This sender doesn't offer a way to unsubscribe.") << value;
    EXPECT_EQ(model->toast()->symbol, "info.circle.fill");
  }
  EXPECT_EQ(model->unsubscribedSenders().size(), 1u);
}

// This fixture's model has an engine, which the mail route needs.
class UnsubscribeByMailTest : public testing::AppModelComposerFixture {};

TEST_F(UnsubscribeByMailTest, TheRequestGoesThroughTheOutboxAtOnce) {
  struct Case {
    const char* value;
    const char* subject;
  };
  // The first value also has a web page, which shows that mail goes first, and names no subject,
  // which gives "unsubscribe". The second carries its own subject, with "%20" decoded to a space.
  for (const Case& test : {Case{"<mailto:leave@fold.example>, <https://fold.example/leave>", "unsubscribe"},
                           Case{"<mailto:leave@fold.example?subject=remove%20me>", "remove me"}}) {
    // The outbox keeps the first round's mail during the second, so the count is compared with the
    // one before the call.
    const auto before = store().outbox().size();
    model->unsubscribe(test.value, "acct", "Fold", kSender);
    auto outbox = store().outbox();
    ASSERT_EQ(outbox.size(), before + 1) << test.value;
    const auto& item = outbox.back();
    EXPECT_EQ(item.message.to, (std::vector<Address>{Address{"", "leave@fold.example"}}));
    EXPECT_EQ(item.message.subject, test.subject);
    EXPECT_EQ(item.message.text, "Please unsubscribe me from this list.");
    EXPECT_TRUE(item.message.cc.empty());
    EXPECT_EQ(item.message.html, std::nullopt);
    EXPECT_EQ(item.message.accountID, "acct");
    EXPECT_EQ(model->toast()->message, "Unsubscribe request sent to Fold.");
    // The toast offers no Undo.
    EXPECT_FALSE(model->hasToastAction());
  }
  EXPECT_TRUE(desktop->openedURLs.empty());
  // Both rounds were for the same account and address, so the set holds one key.
  EXPECT_EQ(model->unsubscribedSenders(), std::set<std::string>{"acct|news@fold.example"});
}

class SubscriptionsStateTest : public testing::AppModelFixture {
 protected:
  void SetUp() override {
    AppModelFixture::SetUp();
    // Twelve messages in the inbox plus the one archived below make 13 for the sender in all, of
    // which 12 can be archived.
    for (int i = 0; i < 12; ++i) {
      rows.push_back(message(inbox, "n" + std::to_string(i),
                             {.fromName = "Fold", .fromEmail = kSender, .date = kNow - 100 - i,
                              .listUnsubscribe = "<https://fold.example/leave>"}));
    }
    message(archive, "old", {.fromName = "Fold", .fromEmail = kSender, .listUnsubscribe = "<https://fold.example/x>"});
  }
  // Row ids of the inbox messages only; the archived one is left out because no test expects it to
  // move.
  std::vector<std::int64_t> rows;
};

TEST_F(SubscriptionsStateTest, OpeningTheViewLoadsTheSenders) {
  // Switched on first, so that opening the subscriptions can be seen to switch it off.
  model->setIsTriaging(true);
  model->setShowsSubscriptions(true);
  EXPECT_FALSE(model->isTriaging());
  ASSERT_TRUE(waitUntil([&] { return !model->subscriptions().empty(); }));
  EXPECT_EQ(model->subscriptions()[0].email, kSender);
  // The count takes in the archived message: 12 + 1.
  EXPECT_EQ(model->subscriptions()[0].count, 13);
  model->setShowsAssistant(true);
  EXPECT_FALSE(model->showsSubscriptions());
}

TEST_F(SubscriptionsStateTest, ArchivingASenderAndUndo) {
  Subscription fold{.accountID = "acct", .name = "Fold", .email = kSender};
  model->archiveSender(fold);
  // No wait is needed, as the archiving is done by the time the call returns.
  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "Archived 12 from Fold");
  EXPECT_EQ(model->toast()->symbol, "archivebox.fill");
  EXPECT_EQ(model->toast()->actionTitle, "Undo");
  // The account's session was woken once for the whole batch, not once per message.
  EXPECT_EQ(nudges, std::vector<std::string>{"acct"});
  for (auto row : rows) EXPECT_EQ(folderOf(row), archive);

  // Runs the toast's Undo, which puts the twelve back and leaves no toast behind.
  model->runToastAction();
  for (auto row : rows) EXPECT_EQ(folderOf(row), inbox);
  EXPECT_EQ(model->toast(), std::nullopt);

  // Nothing of the sender's in the inbox; a name that is empty reads as the address.
  model->archiveSender({.accountID = "acct", .name = "", .email = "nobody@fold.example"});
  EXPECT_EQ(model->toast()->message, "Nothing from nobody@fold.example is in your inbox.");
  EXPECT_EQ(model->toast()->symbol, "tray");
}

TEST_F(SubscriptionsStateTest, ShowingASendersMailSearchesForIt) {
  model->setShowsSubscriptions(true);
  // Leaves the subscriptions view and searches by the address, not by the name.
  model->showSenderMail({.accountID = "acct", .name = "Fold", .email = kSender});
  EXPECT_FALSE(model->showsSubscriptions());
  EXPECT_EQ(model->searchText(), "from:news@fold.example");
}

}  // namespace
}  // namespace quillmere
