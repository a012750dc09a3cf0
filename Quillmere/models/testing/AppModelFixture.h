#pragma once
// A model over its own database in a temporary home, with hand-run timers
// and a recording desktop, for the tests of the list, the open
// conversation and toasts. No account is stored, so no engine runs and the
// list observation starts only when a test reloads.

#include <gtest/gtest.h>

#include <memory>

#include "models/ai/TextGeneration.h"
#include "models/app/AppModel.h"
#include "models/commands/NotificationCommands.h"
#include "platform/Settings.h"
#include "tests/support/StoreRows.h"
#include "tests/support/StoreSeed.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/FakeDesktop.h"
#include "tests/support/qt/FakeNotificationCenter.h"
#include "tests/support/qt/ManualTimers.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere::testing {

class AppModelFixture : public ::testing::Test {
 protected:
  static constexpr double kNow = 1'780'000'000;

  void SetUp() override {
    AppModel::Options options;
    options.directory = home.home() / "data";
    options.clock = timers->clock();
    options.calendar = [] { return Calendar("Europe/London", Calendar::kMonday, "en_GB"); };
    options.timers = timers;
    options.desktop = desktop;
    options.notifications = notifications;
    options.searchIndex = searchIndex;
    options.textGeneration = textGeneration;
    options.calendarStore = calendarStore;
    options.nudged = [this](const std::optional<std::string>& account) { nudges.push_back(account.value_or("*")); };
    model = std::make_unique<AppModel>(options);
    NotificationCommands::attach(*model);
    store().setClock(timers->clock());
    addTestAccount(store(), "acct", "me@example.com");
    inbox = addTestFolder(store(), "acct", "INBOX", FolderRole::inbox);
    archive = addTestFolder(store(), "acct", "Archive", FolderRole::archive);
    trash = addTestFolder(store(), "acct", "Trash", FolderRole::trash);
  }

  Store& store() { return *model->store(); }
  static void setSetting(const char* key, const nlohmann::json& value) { Settings::standard().set(key, value); }

  // A message in the folder, dated `ago` seconds before now.
  std::int64_t message(std::int64_t folder, const std::string& threadKey, TestMessage fields = {}) {
    fields.folderID = folder;
    fields.threadKey = threadKey;
    if (fields.date == TestMessage{}.date) fields.date = kNow - 60;
    return addTestMessage(store(), fields);
  }
  // The folder the message is in now: its pending move's target, else its own.
  std::int64_t folderOf(std::int64_t row) {
    return std::stoll(messageColumn(store(), row, "COALESCE(pendingFolderId, folderId)"));
  }
  // Reloads and waits for the list to show `rows` conversations.
  bool reloadAndWait(size_t rows) {
    model->reload(false);
    return waitUntil([&] { return model->threads().size() == rows; });
  }

  ScopedHome home;
  std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>(Date::fromUnix(kNow));
  std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
  std::shared_ptr<FakeNotificationCenter> notifications = std::make_shared<FakeNotificationCenter>();
  std::vector<std::string> nudges;  // every nudge's account id, "*" for all
  std::shared_ptr<SearchIndex> searchIndex;  // set before SetUp for a model that feeds one
  std::shared_ptr<TextGeneration> textGeneration;  // set before SetUp; absent: MailAI's engines
  std::shared_ptr<CalendarStore> calendarStore;  // set before SetUp; absent: none reachable
  std::unique_ptr<AppModel> model;
  std::int64_t inbox = 0, archive = 0, trash = 0;
};

}  // namespace quillmere::testing
