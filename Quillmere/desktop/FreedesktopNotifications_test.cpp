// The notification service against a recording server on a private bus:
// what Notify carries, replacement, the active application, and the
// server's signals turned into responses.
#include "desktop/FreedesktopNotifications.h"

#include <gtest/gtest.h>

#include "tests/support/qt/FakeNotificationServer.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using testing::waitUntil;

NotificationRequest mailRequest(const std::string& identifier = "mail-7") {
  NotificationRequest request;
  request.identifier = identifier;
  request.categoryIdentifier = "mail";
  request.title = "Ann Lee";
  request.subtitle = "Lunch <today> & more";
  request.body = "Are you free?";
  request.userInfo = {{"accountID", "acct"}, {"threadKey", "t1"}, {"code", ""}};
  return request;
}

class FreedesktopNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bus.ready()); }

  testing::NotificationServerBus bus{"notifications"};
  testing::FakeNotificationServer& server = bus.server;
  bool active = false;
  FreedesktopNotifications center{bus.client, [this] { return active; }};
  std::vector<NotificationResponse> responses;
};

TEST_F(FreedesktopNotificationsTest, NotifyCarriesTheRequestTheCategorysButtonsAndTheHints) {
  center.setCategories({{"mail", {{"archive", "Archive"}, {"read", "Mark as Read"}}},
                        {"code", {{"copy", "Copy Code"}, {"archive", "Archive"}}}});
  center.add(mailRequest());
  auto code = mailRequest("mail-8");
  code.categoryIdentifier = "code";
  center.add(code);
  auto followUp = mailRequest("followup-acct-t1");
  followUp.categoryIdentifier = "followup";
  center.add(followUp);
  ASSERT_TRUE(waitUntil([&] { return server.notices.size() == 3; }));

  const auto& mail = server.notices[0];
  EXPECT_EQ(mail.appName, "Quillmere");
  EXPECT_EQ(mail.icon, "org.quillmere.Quillmere");
  EXPECT_EQ(mail.replacesID, 0u);
  EXPECT_EQ(mail.summary, "Ann Lee");
  // The subject is the first line; the server reads markup, so it is escaped.
  EXPECT_EQ(mail.body, "Lunch &lt;today&gt; &amp; more\nAre you free?");
  EXPECT_EQ(mail.actions, (QStringList{"archive", "Archive", "read", "Mark as Read", "default", "Open"}));
  EXPECT_EQ(mail.hints.value("category").toString(), "email.arrived");
  EXPECT_EQ(mail.hints.value("desktop-entry").toString(), "org.quillmere.Quillmere");
  EXPECT_EQ(mail.hints.value("sound-name").toString(), "message-new-email");
  EXPECT_EQ(mail.timeout, -1);
  EXPECT_EQ(server.notices[1].actions, (QStringList{"copy", "Copy Code", "archive", "Archive", "default", "Open"}));
  EXPECT_EQ(server.notices[2].actions, (QStringList{"default", "Open"}));  // no such category: a click only
}

TEST_F(FreedesktopNotificationsTest, ARepeatedIdentifierReplacesItsNotification) {
  center.add(mailRequest());
  ASSERT_TRUE(waitUntil([&] { return server.notices.size() == 1; }));
  testing::processEventsFor(std::chrono::milliseconds(100));  // the reply with the id
  center.add(mailRequest());
  ASSERT_TRUE(waitUntil([&] { return server.notices.size() == 2; }));
  EXPECT_EQ(server.notices[1].replacesID, server.notices[0].id);
}

TEST_F(FreedesktopNotificationsTest, NothingIsSentWhileTheApplicationIsActive) {
  active = true;
  center.add(mailRequest());
  testing::processEventsFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(server.notices.empty());
}

TEST_F(FreedesktopNotificationsTest, ServerSignalsBecomeResponsesForOurNotificationsOnly) {
  center.setResponseHandler([&](const NotificationResponse& response) { responses.push_back(response); });
  center.add(mailRequest());
  ASSERT_TRUE(waitUntil([&] { return server.notices.size() == 1; }));
  testing::processEventsFor(std::chrono::milliseconds(100));
  uint id = server.notices[0].id;

  Q_EMIT server.ActionInvoked(id + 40, "archive");  // another application's notification
  Q_EMIT server.ActivationToken(id, "token-1");
  Q_EMIT server.ActionInvoked(id, "default");
  ASSERT_TRUE(waitUntil([&] { return !responses.empty(); }));
  testing::processEventsFor(std::chrono::milliseconds(100));
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].actionIdentifier, "default");
  EXPECT_EQ(responses[0].activationToken, "token-1");
  EXPECT_EQ(responses[0].userInfo, mailRequest().userInfo);
  EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), "token-1");

  Q_EMIT server.NotificationClosed(id, 2);
  Q_EMIT server.ActionInvoked(id, "read");  // closed: no longer ours
  testing::processEventsFor(std::chrono::milliseconds(200));
  EXPECT_EQ(responses.size(), 1u);
}

TEST_F(FreedesktopNotificationsTest, PlainTextServersGetTheTextAsItIs) {
  server.capabilities = {"actions", "body"};
  FreedesktopNotifications plain(bus.client, [] { return false; });
  testing::processEventsFor(std::chrono::milliseconds(200));  // the capabilities answer
  plain.add(mailRequest());
  ASSERT_TRUE(waitUntil([&] { return server.notices.size() == 1; }));
  EXPECT_EQ(server.notices[0].body, "Lunch <today> & more\nAre you free?");
}

TEST(FreedesktopNotifications, WithoutAServerNothingFails) {
  testing::PrivateBus bus;
  {
    QDBusConnection client = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "no-server");
    FreedesktopNotifications center(client, [] { return false; });
    center.add(mailRequest());
    testing::processEventsFor(std::chrono::milliseconds(200));
  }
  QDBusConnection::disconnectFromBus("no-server");
}

}  // namespace
}  // namespace quillmere
