// New-mail notifications decided by the model and posted to a recording
// centre: which mail is announced and when, the requests' fields, and what
// each response does.
#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"
#include "models/app/MailNotifications.h"
#include "models/commands/NotificationCommands.h"
#include "store/BodyState.h"
#include "desktop/FreedesktopNotifications.h"
#include "store/Store.h"
#include "tests/support/qt/FakeNotificationServer.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::TestMessage;
using testing::waitUntil;

// Stores mail straight into the test database and calls the passes by hand, so each test decides
// what is there at which pass. A test usually begins with a pass over what is already stored,
// because that pass sets the marker and only rows above it can be announced.
class NotificationsTest : public AppModelFixture {
 protected:
  // Unread inbox mail whose body is there, unless the test says otherwise.
  std::int64_t arrive(TestMessage fields = {}) {
    // A state left at its default can't be told from one set to that same value on purpose; both
    // become stored. For that reason arriveWithoutBody calls message() itself and not this method.
    if (fields.bodyState == TestMessage{}.bodyState) fields.bodyState = BodyState::stored;
    return message(inbox, fields.threadKey, fields);
  }
  std::int64_t arriveWithoutBody(TestMessage fields = {}) {
    fields.bodyState = BodyState::notFetched;
    return message(inbox, fields.threadKey, fields);
  }
  // The identifier a row's notification is posted under: row 7 gives "mail-7".
  static std::string id(std::int64_t row) { return "mail-" + std::to_string(row); }
  std::vector<std::string> posted() { return notifications->identifiers(); }
};

TEST_F(NotificationsTest, TheRequestCarriesSenderSubjectSnippetOrCodeAndTheAccount) {
  model->notifyNewMail();  // the first pass records the marker
  auto plain = arrive({.threadKey = "t1", .subject = "Lunch?", .fromName = "Ann Lee", .snippet = "Are you free"});
  // Without a name the address becomes the title, without a subject a placeholder becomes the
  // subtitle, and the code found in the snippet changes both category and body.
  auto code = arrive({.threadKey = "t2", .subject = "", .fromName = "", .fromEmail = "noreply@bank.example",
                      .snippet = "Your verification code is 482913."});
  model->notifyNewMail();
  // In row order, which is the order the mail was stored in.
  ASSERT_EQ(posted(), (std::vector<std::string>{id(plain), id(code)}));

  NotificationRequest first = notifications->added[0];
  EXPECT_EQ(first.categoryIdentifier, "mail");
  EXPECT_EQ(first.title, "Ann Lee");
  EXPECT_EQ(first.subtitle, "Lunch?");
  EXPECT_EQ(first.body, "Are you free");
  EXPECT_EQ(first.threadIdentifier, std::nullopt);  // no snapshot has told the model of the account yet
  // The "code" key is there even when the mail has no code, with an empty value.
  EXPECT_EQ(first.userInfo, (std::map<std::string, std::string>{{"accountID", "acct"}, {"threadKey", "t1"}, {"code", ""}}));

  NotificationRequest second = notifications->added[1];
  EXPECT_EQ(second.categoryIdentifier, "code");
  EXPECT_EQ(second.title, "noreply@bank.example");
  EXPECT_EQ(second.subtitle, "(no subject)");
  EXPECT_EQ(second.body, "Code 482913");
  EXPECT_EQ(second.userInfo.at("code"), "482913");

  EXPECT_EQ(notifications->categories, model->notifications().categories());
  ASSERT_EQ(notifications->categories.size(), 2u);
  EXPECT_EQ(notifications->categories[0].actions,
            (std::vector<NotificationAction>{{"archive", "Archive"}, {"read", "Mark as Read"}}));
  EXPECT_EQ(notifications->categories[1].actions,
            (std::vector<NotificationAction>{{"copy", "Copy Code"}, {"archive", "Archive"}}));
}

TEST_F(NotificationsTest, MailStoredBeforeTheFirstPassOrOutsideTheWindowIsNeverAnnounced) {
  auto before = arrive();
  model->notifyNewMail();
  // The first pass takes the largest row id as its marker, so mail already stored is not above it.
  EXPECT_EQ(model->notifyMarker(), before);
  arrive({.date = kNow - AppModel::kNewMailWindow - 1});
  arrive({.fromEmail = "me@example.com"});
  arrive({.seen = true});
  message(archive, "", {.bodyState = BodyState::stored});
  // Exactly on the limit, 21600 seconds before the start, still counts.
  auto edge = arrive({.date = kNow - AppModel::kNewMailWindow});
  model->notifyNewMail();
  EXPECT_EQ(posted(), std::vector<std::string>{id(edge)});
}

TEST_F(NotificationsTest, WithoutItsBodyMailWaitsMoreThanFifteenSecondsFromWhenItWasFirstSeen) {
  model->notifyNewMail();
  auto waiting = arriveWithoutBody();
  model->notifyNewMail();  // first seen now
  // At exactly 15 seconds the row still waits, since the comparison is "no more than"; the half
  // second added below tips it over.
  timers->advance(15);
  model->notifyNewMail();
  EXPECT_TRUE(posted().empty());
  timers->advance(0.5);
  model->notifyNewMail();
  EXPECT_EQ(posted(), std::vector<std::string>{id(waiting)});
  model->notifyNewMail();
  EXPECT_EQ(posted().size(), 1u);  // once

  // The clock stands still from here on, so this row can't be announced for having waited; only
  // the change of its body state explains it.
  auto fetched = arriveWithoutBody();
  model->notifyNewMail();
  // Written straight to the database, as no body is fetched in this test.
  store().writer().write([&](sql::Connection& c) {
    c.run("UPDATE message SET bodyState = ? WHERE id = ?", BodyState::unavailable, fetched);
  });
  model->notifyNewMail();  // a body known to be unavailable counts as there
  EXPECT_EQ(posted().back(), id(fetched));
}

TEST_F(NotificationsTest, SwitchedOffNothingIsRecordedAndPeopleOnlySkipsAutomatedMailForGood) {
  setSetting("notificationsEnabled", false);
  arrive();
  model->notifyNewMail();
  // Switched off, a pass returns before it reads anything, so not even the marker is set.
  EXPECT_FALSE(model->notifyMarker());
  setSetting("notificationsEnabled", true);
  auto stored = arrive();
  model->notifyNewMail();
  // The first pass that reads sets the marker to the newest row. Both messages stored so far are
  // at or below it and stay unannounced.
  EXPECT_EQ(model->notifyMarker(), stored);

  setSetting("notifyPeopleOnly", true);
  auto automated = arrive({.automated = true});
  auto person = arrive();
  model->notifyNewMail();
  EXPECT_EQ(posted(), std::vector<std::string>{id(person)});
  // Skipping counts as handled: the automated row was noted and the marker moved past it, so
  // lifting the restriction doesn't bring it back.
  setSetting("notifyPeopleOnly", false);
  model->notifyNewMail();
  EXPECT_EQ(posted(), std::vector<std::string>{id(person)});
  (void)automated;
}

TEST_F(NotificationsTest, MailAfterABurstOfMoreThanFiftyIsStillAnnounced) {
  model->notifyNewMail();
  std::vector<std::int64_t> burst;
  // Ten more than the 50 rows a single read returns.
  for (int i = 0; i < 60; ++i) burst.push_back(arrive());
  model->notifyNewMail();
  EXPECT_EQ(posted().size(), 50u);
  // Index 49 is the fiftieth row, the last that fits in the first read.
  EXPECT_EQ(posted().back(), id(burst[49]));

  // All sixty stay unread; the later ones and newer mail still get their turn.
  auto later = arrive();
  model->notifyNewMail();
  // The marker now stands at the fiftieth row, so this read finds the ten left over and the newer
  // one: 50 + 11 = 61.
  ASSERT_EQ(posted().size(), 61u);
  EXPECT_EQ(posted()[50], id(burst[50]));
  EXPECT_EQ(posted().back(), id(later));
}

// A first sync stores older mail above the marker, unread and in the inbox,
// between the passes; only what arrived new is announced, in row order.
TEST_F(NotificationsTest, OlderMailStoredByAFirstSyncIsPassedOverForTheNewMailBetweenIt) {
  model->notifyNewMail();
  std::vector<std::string> expected;
  for (int pass = 0; pass < 3; ++pass) {
    // Eighty rows is more than one read returns. If mail outside the window took up places in it,
    // the new message stored next would not be reached.
    for (int i = 0; i < 80; ++i) arrive({.date = kNow - AppModel::kNewMailWindow - 100 - i});
    expected.push_back(id(arrive()));
    // Two, three and four days old in the three rounds, far outside the six-hour window.
    for (int i = 0; i < 80; ++i) arrive({.date = kNow - 86400 * (pass + 2)});
    model->notifyNewMail();
    // Compares the whole list, so an old message announced in this round or a new one announced
    // twice would show.
    EXPECT_EQ(posted(), expected);
  }
}

TEST_F(NotificationsTest, AWaitingRowKeepsTheRowsAfterItInView) {
  model->notifyNewMail();
  auto waiting = arriveWithoutBody();
  std::vector<std::int64_t> burst;
  // With the waiting row these make 50, exactly one full read.
  for (int i = 0; i < 49; ++i) burst.push_back(arrive());
  model->notifyNewMail();
  // The waiting row comes first and holds the marker below it. The 49 after it are announced all
  // the same and remembered by row, so they are not repeated.
  EXPECT_EQ(posted().size(), 49u);
  // Past the 15-second limit, and the row is still within reach because the marker never passed
  // it.
  timers->advance(16);
  model->notifyNewMail();
  EXPECT_EQ(posted().back(), id(waiting));
}

TEST_F(NotificationsTest, TheSnapshotStepRunsRulesBeforeNotifications) {
  // Marks as read any mail with "Receipt" in its subject, which takes it out of the unread mail
  // that notifications look at.
  auto rule = MailRule::make("Read receipts", {MailRule::Condition::make(MailRule::Field::subject,
                                                                         MailRule::Match::contains, "Receipt")},
                             {MailRule::Action::markRead});
  model->setRules({rule});
  model->applyRulesToNewMail();  // the first passes record their markers
  model->notifyNewMail();
  // Stored before the other message, so it would be announced first if the rules ran after the
  // notifications.
  arrive({.threadKey = "r", .subject = "Receipt 7"});
  auto kept = arrive({.threadKey = "k", .subject = "Hello"});
  model->reload(false);
  ASSERT_TRUE(waitUntil([&] { return !posted().empty(); }));
  EXPECT_EQ(posted(), std::vector<std::string>{id(kept)});  // the receipt was read by its rule first
  EXPECT_EQ(notifications->added[0].threadIdentifier, "acct");  // the account's name, from the snapshot
}

// Starts each test with one posted notification for a message with a code, kept in `request` so
// that the test can answer it.
class ResponsesTest : public NotificationsTest {
 protected:
  void SetUp() override {
    NotificationsTest::SetUp();
    model->notifyNewMail();
    row = arrive({.threadKey = "t", .snippet = "Your code: 482 913"});
    model->notifyNewMail();
    // A fatal failure in SetUp keeps the test body from running, so no test answers a request that
    // was never posted.
    ASSERT_EQ(notifications->added.size(), 1u);
    request = notifications->added[0];
  }
  std::int64_t row = 0;
  NotificationRequest request;
};

TEST_F(ResponsesTest, ArchiveAndReadActOnTheConversation) {
  notifications->respond(request, "read");
  EXPECT_EQ(testing::messageColumn(store(), row, "seen"), "1");
  notifications->respond(request, "archive");
  // The move is first noted as pending in the message's row, which is where it can be seen here.
  EXPECT_EQ(testing::messageColumn(store(), row, "pendingFolderId"), std::to_string(archive));
  EXPECT_FALSE(model->toast());
}

TEST_F(ResponsesTest, CopyPutsTheCodeWithoutSpacesOnTheClipboardAndNothingElse) {
  EXPECT_EQ(request.categoryIdentifier, "code");
  notifications->respond(request, "copy");
  // The snippet has "482 913"; the space is dropped on the way to the clipboard.
  EXPECT_EQ(desktop->copied, std::vector<std::string>{"482913"});
  EXPECT_EQ(desktop->raises, 0);
  // No move was asked for, so copying leaves the message where it is.
  EXPECT_EQ(testing::messageColumn(store(), row, "pendingFolderId"), "NULL");
}

TEST_F(ResponsesTest, AClickRaisesTheWindowAndRevealsTheConversation) {
  ASSERT_TRUE(reloadAndWait(1));  // the model learns of the account
  notifications->respond(request, NotificationCenter::kDefaultAction);
  EXPECT_EQ(desktop->raises, 1);
  // A conversation's id is the account and the thread key joined by a bar. The wait is there
  // because the selection may come after the response returns.
  ASSERT_TRUE(waitUntil([&] { return model->selectedThreadID() == "acct|t"; }));
}

TEST_F(ResponsesTest, UnknownActionsMissingKeysAndAGoneModelDoNothing) {
  notifications->respond(request, "explode");
  auto withoutThread = request;
  // Without the thread key the click can't be tied to a conversation, and the window isn't raised
  // either.
  withoutThread.userInfo.erase("threadKey");
  notifications->respond(withoutThread, NotificationCenter::kDefaultAction);
  EXPECT_EQ(desktop->raises, 0);
  EXPECT_TRUE(desktop->copied.empty());

  // The test still holds the notification centre, so a response can arrive after the model is
  // destroyed.
  model.reset();
  notifications->respond(request, NotificationCenter::kDefaultAction);
  EXPECT_EQ(desktop->raises, 0);
}

// The whole path: the model's decision, the desktop's notification server
// on a private bus, and the server's signals back to the model.
TEST(NotificationServer, ANotificationTravelsToTheServerAndItsButtonsComeBack) {
  testing::NotificationServerBus bus{"model-notifications"};
  ASSERT_TRUE(bus.ready());
  auto& server = bus.server;
  testing::ScopedHome home;
  auto desktop = std::make_shared<testing::FakeDesktop>();
  AppModel::Options options;
  options.directory = home.home() / "data";
  options.desktop = desktop;
  options.notifications = std::make_shared<FreedesktopNotifications>(bus.client, [] { return false; });
  AppModel model(options);
  NotificationCommands::attach(model);
  Store& store = *model.store();
  testing::addTestAccount(store, "acct", "me@example.com");
  auto inbox = testing::addTestFolder(store, "acct", "INBOX", FolderRole::inbox);
  // Sets the marker while the store has no messages, so that the one added next is above it.
  model.notifyNewMail();
  // This model runs on the real clock, so the date is taken from it: a minute ago is well inside
  // the window.
  auto row = testing::addTestMessage(store, {.folderID = inbox, .threadKey = "t", .subject = "Sign in",
                                             .fromName = "Bank", .date = Date::now().secondsSince1970 - 60,
                                             .bodyState = BodyState::stored, .snippet = "Your code: 482 913"});
  model.reload(false);
  ASSERT_TRUE(waitUntil([&] { return server.notices.size() == 1; }));
  const auto& notice = server.notices[0];
  EXPECT_EQ(notice.summary, "Bank");
  // Subtitle and body travel as one text, one per line. The code keeps its space here and loses it
  // only when copied.
  EXPECT_EQ(notice.body, "Sign in\nCode 482 913");
  // Keys and labels alternate; the last pair is the click on the notification itself.
  EXPECT_EQ(notice.actions, (QStringList{"copy", "Copy Code", "archive", "Archive", "default", "Open"}));
  testing::processEventsFor(std::chrono::milliseconds(100));  // the server's id comes back

  Q_EMIT server.ActionInvoked(notice.id, "copy");
  ASSERT_TRUE(waitUntil([&] { return !desktop->copied.empty(); }));
  EXPECT_EQ(desktop->copied, std::vector<std::string>{"482913"});
  // The same notice is answered a second time, so the first answer must not have made the model
  // forget its request.
  Q_EMIT server.ActionInvoked(notice.id, "default");
  ASSERT_TRUE(waitUntil([&] { return model.selectedThreadID() == "acct|t"; }));
  // Only the click raised the window; copying did not.
  EXPECT_EQ(desktop->raises, 1);
  (void)row;
}

}  // namespace
}  // namespace quillmere
