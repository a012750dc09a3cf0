// Start with a keyring that keeps every caller waiting (a Secret Service
// that never answers): the main window paints while the secrets are still
// being asked for, the list comes from the database meanwhile, and once the
// keyring fails each account says that the keyring could not be reached (its
// password is not taken for missing).
#include <gtest/gtest.h>

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "app/QuillmereApp.h"
#include "models/app/AppModel.h"
#include "store/Store.h"
#include "tests/support/SilentSecretService.h"
#include "tests/support/StoreRows.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using testing::waitUntil;

TEST(StartWithoutKeyring, TheWindowPaintsWhileTheKeyringKeepsTheAccountsWaiting) {
  testing::SilentSecretService keyring;
  testing::ScopedHome home;
  const auto folder = home.home() / "data";
  std::filesystem::create_directories(folder);
  {
    Store store(folder / "mail.sqlite");
    for (const char* id : {"first", "second"}) {
      // Servers on a closed loopback port: nothing leaves the machine.
      store.saveAccount(Account::make(id, id, std::string(id) + "@example.com", "Ann Me", Provider::imap, 0,
                                      "127.0.0.1", 1, ConnectionSecurity::plain, "127.0.0.1", 1,
                                      ConnectionSecurity::plain, std::nullopt, AuthKind::password, ""));
      const auto inbox = testing::addTestFolder(store, id, "INBOX", FolderRole::inbox);
      testing::addTestMessage(store, {.accountID = id, .folderID = inbox, .subject = "Hello"});
    }
  }
  AppModelOptions options;
  options.directory = folder;
  QuillmereApp app(options, {});
  QQuickWindow* window = app.mainWindow();
  ASSERT_TRUE(window);
  QSignalSpy painted(window, &QQuickWindow::frameSwapped);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_TRUE(waitUntil([&] { return painted.count() > 0; }));
  EXPECT_EQ(app.model().phase(), AppModel::Phase::main);
  EXPECT_TRUE(waitUntil([&] { return app.model().threads().size() == 2; }));
  // Still asking: no account has been judged before the keyring answers.
  testing::processEventsFor(std::chrono::milliseconds(500));
  EXPECT_GT(keyring.heldCalls(), 0);
  EXPECT_TRUE(app.model().statuses().empty());
  // Nothing is known yet: the status says it is at work, not "Up to date".
  EXPECT_EQ(app.model().statusLine().text, "Syncing");

  keyring.answerFromNowOn();
  const auto unreachable = SyncStatus::offline(MailEngine::kKeyringUnreachable);
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto& statuses = app.model().statuses();
        return statuses.size() == 2 && statuses.at("first") == unreachable && statuses.at("second") == unreachable;
      },
      std::chrono::seconds(20)));
  EXPECT_EQ(app.model().statusLine().text, "Offline · changes will sync");
}

}  // namespace
}  // namespace quillmere
