// The Accounts pane in the settings window as the application opens it:
// the list and editor over the sample accounts, typing into the form, the
// removal dialog, and the empty state with its two ways to add an account.
#include <gtest/gtest.h>

#include <QQuickItem>

#include "app/QuillmereApp.h"
#include "models/app/AppModel.h"
#include "models/settings/AccountsSettingsModel.h"
#include "models/settings/SettingsPane.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "tests/support/qt/QuickItems.h"

namespace quillmere {
namespace {

using testing::waitUntil;

using testing::itemsNamed;

class AccountsPaneTest : public ::testing::Test {
 protected:
  void start(bool demo) {
    options.demo = demo;
    options.directory = home.home() / "data";
    app = std::make_unique<QuillmereApp>(options, LaunchSteps{}, false);
    app->showSettings();
    window = app->settingsWindow();
    ASSERT_NE(window, nullptr);
    pane = window->findChild<AccountsSettingsModel*>();
    ASSERT_NE(pane, nullptr);
  }
  void showTab() {
    window->setProperty("currentIndex", SettingsTabs::indexOf(QStringLiteral("accounts")));
    testing::processEventsFor(std::chrono::milliseconds(50));
  }
  // The visible item named `name`, when there is exactly one.
  QQuickItem* shown(const char* name) {
    QList<QQuickItem*> found;
    itemsNamed(window->contentItem(), QString::fromLatin1(name), found);
    QQuickItem* visible = nullptr;
    for (QQuickItem* item : found) {
      if (!item->isVisible()) continue;
      if (visible) return nullptr;
      visible = item;
    }
    return visible;
  }

  testing::ScopedHome home;
  AppModelOptions options;
  std::unique_ptr<QuillmereApp> app;
  QQuickWindow* window = nullptr;
  AccountsSettingsModel* pane = nullptr;
};

TEST_F(AccountsPaneTest, TheSampleAccountsWithTheFirstOnesEditor) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  // Built with the window, but nothing is chosen before the tab shows.
  EXPECT_EQ(pane->selection(), "");
  showTab();
  const auto& accounts = app->model().accounts();
  ASSERT_GE(accounts.size(), 3u);
  EXPECT_EQ(pane->selection().toStdString(), accounts.front().id);
  QList<QQuickItem*> rows;
  itemsNamed(window->contentItem(), QStringLiteral("accountRow"), rows);
  EXPECT_EQ(rows.size(), static_cast<qsizetype>(accounts.size()));

  auto* address = shown("accountEditorAddress");
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->property("text").toString().toStdString(), accounts.front().address);
  EXPECT_EQ(shown("accountEditorStatus")->property("text").toString(), "Sample account");
  for (const char* button : {"checkConnectionButton", "saveAndReconnectButton", "updatePasswordButton"})
    EXPECT_FALSE(shown(button)->isEnabled()) << button;
  EXPECT_TRUE(shown("removeAccountButton")->isEnabled());
  EXPECT_EQ(shown("accountsEmptyState"), nullptr);

  // Typed into the label field: the list's title follows once it saved.
  auto* label = shown("labelField");
  ASSERT_NE(label, nullptr);
  QMetaObject::invokeMethod(label, "insert", Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("My ")));
  EXPECT_EQ(pane->editor()->name().toStdString(), "My " + accounts.front().name);
  ASSERT_TRUE(waitUntil([&] { return app->model().accounts().front().name.starts_with("My "); }));
  ASSERT_TRUE(waitUntil([&] { return pane->rows().at(0).toMap()["title"].toString().startsWith("My "); }));

  // Another account: a fresh form for it.
  pane->select(QString::fromStdString(accounts.at(1).id));
  testing::processEventsFor(std::chrono::milliseconds(20));
  EXPECT_EQ(shown("accountEditorAddress")->property("text").toString().toStdString(), accounts.at(1).address);
}

TEST_F(AccountsPaneTest, TheRemovalDialogAsksAndTheSampleAccountStays) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  showTab();
  const std::string first = app->model().accounts().front().address;
  QMetaObject::invokeMethod(shown("removeAccountButton"), "clicked");
  // The dialog belongs to the form, which the pane's repeater made.
  auto* dialog = shown("accountEditorForm")->findChild<QObject*>(QStringLiteral("removeAccountDialog"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(waitUntil([&] { return dialog->property("visible").toBool(); }));
  EXPECT_EQ(shown("removeAccountTitle")->property("text").toString().toStdString(), "Remove " + first + "?");
  EXPECT_EQ(shown("removeAccountMessage")->property("text").toString(),
            "Its downloaded mail is deleted from this computer. Mail on the server is not changed.");
  QMetaObject::invokeMethod(shown("removeAccountCancel"), "clicked");
  ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
  EXPECT_FALSE(pane->editor()->confirmsRemoval());

  pane->editor()->setConfirmsRemoval(true);
  ASSERT_TRUE(waitUntil([&] { return dialog->property("visible").toBool(); }));
  QMetaObject::invokeMethod(shown("removeAccountConfirm"), "clicked");
  ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
  testing::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_EQ(app->model().accounts().front().address, first);
}

// The form at rest makes none of the controls it hides (the removal
// dialog, the new password's buttons, the check's spinner and outcome);
// each is there once it shows.
TEST_F(AccountsPaneTest, HiddenControlsAreMadeWhenTheyShow) {
  ASSERT_NO_FATAL_FAILURE(start(true));
  showTab();
  auto made = [&](const char* name) {
    QList<QQuickItem*> found;
    itemsNamed(window->contentItem(), QString::fromLatin1(name), found);
    return !found.isEmpty() || shown("accountEditorForm")->findChild<QObject*>(QString::fromLatin1(name)) != nullptr;
  };
  for (const char* name : {"removeAccountDialog", "checkAndSaveButton", "cancelPasswordButton", "checkSpinner", "checkLabel"})
    EXPECT_FALSE(made(name)) << name;

  pane->editor()->setShowsPassword(true);
  testing::processEventsFor(std::chrono::milliseconds(20));
  for (const char* name : {"checkAndSaveButton", "cancelPasswordButton"}) EXPECT_NE(shown(name), nullptr) << name;
  pane->editor()->setShowsPassword(false);
  pane->editor()->setConfirmsRemoval(true);
  ASSERT_TRUE(waitUntil([&] { return made("removeAccountDialog"); }));
}

TEST_F(AccountsPaneTest, WithoutAccountsTheEmptyStateAddsAndTheListButtonClosesTheWindowFirst) {
  ASSERT_NO_FATAL_FAILURE(start(false));
  showTab();
  auto* empty = shown("accountsEmptyState");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->property("title").toString(), "No accounts yet");
  EXPECT_EQ(shown("accountEditorForm"), nullptr);

  // During onboarding neither starts the add-account sheet.
  QMetaObject::invokeMethod(empty, "action");
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(app->model().isAddingAccount());
  QPointer<QQuickWindow> settings = window;
  QMetaObject::invokeMethod(shown("addAccountButton"), "clicked");
  ASSERT_TRUE(waitUntil([&] { return settings.isNull() || !settings->isVisible(); }));
  EXPECT_FALSE(app->model().isAddingAccount());
}

}  // namespace
}  // namespace quillmere
