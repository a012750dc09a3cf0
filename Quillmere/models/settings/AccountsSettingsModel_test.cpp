#include "models/settings/AccountsSettingsModel.h"

#include <gtest/gtest.h>

#include <deque>

#include <QPointer>
#include <QSignalSpy>

#include "engine/ConnectFailure.h"

#include "models/app/StatusLine.h"
#include "models/testing/AppModelFixture.h"

namespace quillmere {
namespace {

TEST(AccountsSettingsRows, TitleAddressAndTheBadgeForTroubleOnly) {
  Account labelled = testing::makeAccount("a", "ann@example.com");
  labelled.name = "Work";
  Account unlabelled = testing::makeAccount("b", "bob@example.com");
  unlabelled.name = "";
  unlabelled.provider = Provider::gmail;
  const std::vector<Account> accounts = {labelled, unlabelled};

  struct Case {
    const char* what;
    std::optional<SyncStatus> status;
    bool badge;
  };
  const Case cases[] = {
      {"offline", SyncStatus::offline("No connection."), true},
      {"authFailed", SyncStatus::authFailed("Wrong password."), true},
      {"syncing", SyncStatus::syncing(), false},
      {"idle", SyncStatus::idle(), false},
      {"no status yet", std::nullopt, false},
  };
  for (const auto& c : cases) {
    MailEngine::StatusMap statuses;
    if (c.status) statuses["b"] = *c.status;
    const auto rows = AccountsSettingsModel::rowsFor(
        accounts, [&](const std::string& id) { return StatusLine::problem(statuses, id); });
    ASSERT_EQ(rows.size(), 2);
    const auto first = rows[0].toMap(), second = rows[1].toMap();
    EXPECT_FALSE(first["needsAttention"].toBool()) << c.what;
    EXPECT_EQ(second["needsAttention"].toBool(), c.badge) << c.what;
    EXPECT_EQ(first["title"], "Work");
    EXPECT_EQ(second["title"], "bob@example.com");  // no label: the address, twice
    EXPECT_EQ(second["address"], "bob@example.com");
    EXPECT_EQ(second["provider"], "gmail");
  }
}

class AccountsSettingsTest : public testing::AppModelFixture {
 protected:
  void SetUp() override {
    AppModelFixture::SetUp();
    pane.setApp(model.get());
  }
  // The model's list becomes these accounts, in this order, as an
  // observation of the store would make it.
  void show(const std::vector<std::string>& ids, const std::string& labelOfFirst = "") {
    Store::Snapshot snapshot;
    for (const auto& id : ids) {
      snapshot.accounts.push_back(testing::makeAccount(id, id + "@example.com"));
      if (snapshot.accounts.size() == 1 && !labelOfFirst.empty()) snapshot.accounts.back().name = labelOfFirst;
    }
    model->apply(snapshot);
  }
  std::string editorID() { return pane.editor() ? pane.editor()->account().id : "none"; }

  AccountsSettingsModel pane;
};

TEST_F(AccountsSettingsTest, SelectionFollowsTheListOfAccounts) {
  // Before the pane appears nothing is chosen for it.
  show({"a", "b"});
  EXPECT_EQ(pane.selection(), "");
  EXPECT_EQ(editorID(), "none");

  struct Step {
    const char* what;
    std::function<void()> act;
    const char* selection;
  };
  const Step steps[] = {
      {"appearing picks the first", [&] { pane.appeared(); }, "a"},
      {"a click", [&] { pane.select("b"); }, "b"},
      {"an account added before it", [&] { show({"c", "a", "b"}); }, "b"},
      {"reordered", [&] { show({"b", "c", "a"}); }, "b"},
      {"the selected one removed", [&] { show({"c", "a"}); }, "c"},
      {"appearing again keeps it", [&] { pane.appeared(); }, "c"},
      {"the last one removed", [&] { show({}); }, ""},
      {"the first one added", [&] { show({"d"}); }, "d"},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(pane.selection().toStdString(), step.selection) << step.what;
    EXPECT_EQ(editorID(), *step.selection ? step.selection : "none") << step.what;
  }
}

// The list's keys move the selection as the conversation list's do, each
// account chosen getting its editor; at the ends the selection stays and
// the key is still the list's.
TEST_F(AccountsSettingsTest, ArrowKeysChooseTheAccountToEdit) {
  show({"a", "b", "c"});
  pane.appeared();
  QSignalSpy places(&pane, &AccountsSettingsModel::selectedIndexChanged);
  struct Step {
    int key;
    bool taken;
    const char* selection;
    int index;
  };
  const Step steps[] = {
      {Qt::Key_Down, true, "b", 1}, {Qt::Key_Down, true, "c", 2}, {Qt::Key_Down, true, "c", 2},
      {Qt::Key_Up, true, "b", 1},   {Qt::Key_Home, true, "a", 0}, {Qt::Key_Up, true, "a", 0},
      {Qt::Key_End, true, "c", 2},  {Qt::Key_Left, false, "c", 2}, {Qt::Key_Return, false, "c", 2},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.key);
    EXPECT_EQ(pane.selectByKey(step.key), step.taken);
    EXPECT_EQ(pane.selection().toStdString(), step.selection);
    EXPECT_EQ(pane.selectedIndex(), step.index);
    EXPECT_EQ(editorID(), step.selection);
  }
  EXPECT_EQ(places.count(), 5);  // b, c, b, a, c

  // Reordered under it, the selection keeps its account and tells its new place.
  show({"c", "a", "b"});
  EXPECT_EQ(pane.selection(), "c");
  EXPECT_EQ(pane.selectedIndex(), 0);
  EXPECT_EQ(places.count(), 6);
  // Nothing selected: any of the keys picks the first.
  pane.select("gone");
  EXPECT_EQ(pane.selectedIndex(), -1);
  EXPECT_TRUE(pane.selectByKey(Qt::Key_End));
  EXPECT_EQ(pane.selection(), "c");
  // No accounts: the keys are the list's and choose nothing.
  show({});
  EXPECT_TRUE(pane.selectByKey(Qt::Key_Down));
  EXPECT_EQ(pane.selection(), "");
}

TEST_F(AccountsSettingsTest, OneEditorPerAccountID) {
  show({"a", "b"});
  pane.appeared();
  AccountEditorModel* first = pane.editor();
  ASSERT_NE(first, nullptr);
  first->setImapPortText("143");
  // Another field of the same account changes: the same editor, told of the stored value.
  show({"a", "b"}, "Work");
  EXPECT_EQ(pane.editor(), first);
  EXPECT_EQ(first->original().name, "Work");
  EXPECT_TRUE(first->serversChanged());

  QSignalSpy changes(&pane, &AccountsSettingsModel::editorChanged);
  pane.select("b");
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(editorID(), "b");
  pane.select("a");
  EXPECT_NE(pane.editor(), nullptr);
  EXPECT_FALSE(pane.editor()->serversChanged());  // a fresh form

  // A selection that names no listed account shows the empty state.
  pane.select("gone");
  EXPECT_EQ(pane.editor(), nullptr);
}

// An editor made ahead, before the pane appears, becomes the pane's editor
// (its form kept) only while the first account is the one it was made from.
TEST_F(AccountsSettingsTest, AnEditorMadeAheadIsShownOnlyForTheAccountItWasMadeFrom) {
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    const char* shown;
    bool kept;
  };
  const Case cases[] = {
      {"nothing changed", [] {}, "a", true},
      {"the account renamed", [&] { show({"a", "b"}, "Work"); }, "a", false},
      {"another account first", [&] { show({"b", "a"}); }, "b", false},
      {"every account removed", [&] { show({}); }, "none", false},
  };
  for (const Case& c : cases) {
    show({"a", "b"});
    AccountsSettingsModel fresh;
    fresh.setApp(model.get());
    fresh.prepare();
    QPointer<AccountEditorModel> ahead = fresh.form();
    ASSERT_TRUE(ahead) << c.what;
    // Made ahead is not shown: nothing is selected and no editor exists.
    EXPECT_EQ(fresh.selection(), "") << c.what;
    EXPECT_EQ(fresh.editor(), nullptr) << c.what;

    c.meanwhile();
    QSignalSpy forms(&fresh, &AccountsSettingsModel::formChanged);
    fresh.appeared();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fresh.editor() ? fresh.editor()->account().id : "none", c.shown) << c.what;
    EXPECT_EQ(fresh.form(), fresh.editor()) << c.what;
    EXPECT_EQ(fresh.editor() != nullptr && fresh.editor() == ahead, c.kept) << c.what;
    EXPECT_EQ(forms.count(), c.kept ? 0 : 1) << c.what;
    if (!c.kept) EXPECT_TRUE(ahead.isNull()) << c.what << ": the one made ahead is let go";
    if (fresh.editor()) EXPECT_EQ(fresh.editor()->original(), *model->account(c.shown)) << c.what;
  }

  // Once the pane has appeared there is nothing to make ahead.
  show({"a", "b"});
  pane.appeared();
  AccountEditorModel* shown = pane.editor();
  pane.prepare();
  EXPECT_EQ(pane.form(), shown);
}

TEST_F(AccountsSettingsTest, ChoosingAnotherAccountDropsAPendingSave) {
  store().saveAccount(testing::makeAccount("other", "other@example.com"));
  Store::Snapshot snapshot;
  snapshot.accounts = store().accounts();
  model->apply(snapshot);
  pane.appeared();
  ASSERT_EQ(editorID(), "acct");
  pane.editor()->setName("Typed");
  timers->advance(0.3);
  pane.select("other");
  timers->advance(2);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (const Account& account : store().accounts()) EXPECT_NE(account.name, "Typed");
}

TEST_F(AccountsSettingsTest, AResultOfARemovedAccountNeverReachesTheNextEditor) {
  std::deque<std::function<void()>> queued;
  AccountEditorModel::Environment environment;
  environment.background = [&](std::function<void()> work) { queued.push_back(std::move(work)); };
  environment.post = [&](std::function<void()> task) { queued.push_back(std::move(task)); };
  environment.storedPassword = [](const std::string&) { return std::optional<std::string>("secret"); };
  environment.verify = [](const Account&, const std::string&, const std::function<void(ConnectStage)>&) {
    throw ConnectFailure::rejected();
  };
  pane.setEditorEnvironment(environment);
  show({"a", "b"});
  pane.appeared();
  pane.editor()->checkConnection();
  ASSERT_TRUE(pane.editor()->isChecking());
  show({"b"});
  ASSERT_EQ(editorID(), "b");
  while (!queued.empty()) {
    auto next = std::move(queued.front());
    queued.pop_front();
    next();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(pane.editor()->check().kind, AccountEditorModel::CheckState::Kind::idle);
}

TEST_F(AccountsSettingsTest, AddingFromTheListClosesTheWindowFirst) {
  std::vector<std::string> order;
  QObject::connect(&pane, &AccountsSettingsModel::closeWindowRequested, [&] {
    order.push_back(model->isAddingAccount() ? "closed after" : "closed");
  });
  QObject::connect(model.get(), &AppModel::isAddingAccountChanged, [&] { order.push_back("adding"); });

  // During onboarding the window still closes, and nothing starts.
  pane.addFromList();
  EXPECT_EQ(order, std::vector<std::string>{"closed"});
  EXPECT_FALSE(model->isAddingAccount());

  model->finishAddingAccount();  // the main phase
  order.clear();
  pane.addFromEmptyState();
  EXPECT_EQ(order, std::vector<std::string>{"adding"});
  model->finishAddingAccount();
  order.clear();
  pane.addFromList();
  EXPECT_EQ(order, (std::vector<std::string>{"closed", "adding"}));
}

}  // namespace
}  // namespace quillmere
