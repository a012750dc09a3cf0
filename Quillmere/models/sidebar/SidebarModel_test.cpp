// The sidebar's rows and commands over a model without an engine.
#include "models/sidebar/SidebarModel.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::waitUntil;

// The helpers read the sidebar's lists afresh at each call, so a row they return is a snapshot
// that doesn't follow later changes to the model.
class SidebarTest : public AppModelFixture {
 protected:
  void addAccount(const std::string& id, const std::string& name, Provider provider, int colorIndex = 0) {
    model->saveAccount(Account::make(id, name, id + "@example.com", name + " Lee", provider, colorIndex, "imap.test",
                                     993, ConnectionSecurity::tls, "smtp.test", 465, ConnectionSecurity::tls,
                                     std::nullopt, AuthKind::password, ""));
  }
  // The row of the mailbox among the main and More rows.
  QVariantMap row(const SidebarModel& sidebar, const QString& mailbox) {
    for (const auto& list : {sidebar.mainMailboxes(), sidebar.moreMailboxes()})
      for (const auto& row : list)
        if (row.toMap().value("mailbox") == mailbox) return row.toMap();
    // For a mailbox in neither list, value() on this empty map gives an invalid QVariant, so the
    // expectation fails instead of reading past a list.
    return {};
  }
  // Collects every selected row rather than stopping at the first, so two rows highlighted at once
  // would show up as a mismatch.
  QStringList selectedRows(const SidebarModel& sidebar) {
    QStringList selected;
    for (const auto& list : {sidebar.mainMailboxes(), sidebar.moreMailboxes()})
      for (const auto& row : list)
        if (row.toMap().value("isSelected").toBool()) selected << row.toMap().value("mailbox").toString();
    return selected;
  }
};

TEST_F(SidebarTest, OneMailboxRowIsSelectedOnlyWhileNothingElseIsShown) {
  auto folder = store().saveFolders("acct", {{"Projects", FolderRole::other}});
  FolderRecord projects;
  for (const auto& f : folder)
    if (f.role == FolderRole::other) projects = f;
  SidebarModel sidebar(model.get());
  // The cases share one model and run in order, each starting from the state the last one left.
  // Sent stays the listed mailbox under the search, which is why clearing the text brings its
  // highlight back. The assistant case drops the folder first, so that only the assistant can be
  // what keeps the rows unselected.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QStringList selected;
  } cases[] = {
      {"inbox", [&] { model->setMailbox(Mailbox::inbox); }, {"inbox"}},
      {"sent", [&] { model->setMailbox(Mailbox::sent); }, {"sent"}},
      {"blank search", [&] { model->setSearchText("   "); }, {"sent"}},
      {"search", [&] { model->setSearchText("from:ann"); }, {}},
      {"search cleared", [&] { model->setSearchText(""); }, {"sent"}},
      {"folder", [&] { model->setFolder(projects); }, {}},
      {"assistant", [&] { model->setFolder(std::nullopt); model->setShowsAssistant(true); }, {}},
      {"subscriptions", [&] { model->setShowsSubscriptions(true); }, {}},
      {"back to a mailbox", [&] { sidebar.selectMailbox("starred"); }, {"starred"}},
  };
  for (const auto& c : cases) {
    c.arrange();
    EXPECT_EQ(selectedRows(sidebar), c.selected) << c.name;
  }
  // The last case chose a mailbox while the subscriptions view was open, so that one command must
  // have closed it.
  EXPECT_FALSE(sidebar.assistantSelected());
  EXPECT_FALSE(sidebar.subscriptionsSelected());
  EXPECT_EQ(row(sidebar, "starred").value("symbol"), "star.fill");
  EXPECT_EQ(row(sidebar, "inbox").value("symbol"), "tray");
  EXPECT_EQ(row(sidebar, "waiting").value("symbol"), "hourglass");
  EXPECT_TRUE(row(sidebar, "starred").value("starTinted").toBool());
}

TEST_F(SidebarTest, SelectingAMailboxClearsSearchFolderAndPanes) {
  SidebarModel sidebar(model.get());
  model->setSearchText("invoice");
  model->setShowsAssistant(true);
  sidebar.selectMailbox("archive");
  EXPECT_EQ(model->mailbox(), Mailbox::archive);
  EXPECT_EQ(model->searchText(), "");
  EXPECT_FALSE(model->showsAssistant());
  // Opening a pane leaves the listed mailbox alone: Archive is still the model's mailbox, though
  // its row is not highlighted meanwhile.
  sidebar.openAssistant();
  EXPECT_TRUE(sidebar.assistantSelected());
  EXPECT_EQ(model->mailbox(), Mailbox::archive);
  // The two panes exclude each other, so opening subscriptions closes the assistant.
  sidebar.openSubscriptions();
  EXPECT_TRUE(sidebar.subscriptionsSelected());
  EXPECT_FALSE(model->showsAssistant());
  // A raw value that names no mailbox is ignored, and the model keeps Archive.
  sidebar.selectMailbox("nonsense");
  EXPECT_EQ(model->mailbox(), Mailbox::archive);
}

TEST_F(SidebarTest, MoreOpensForItsSelectedMailboxWithoutWritingTheSetting) {
  SidebarModel sidebar(model.get());
  EXPECT_FALSE(sidebar.moreOpen());
  sidebar.selectMailbox("trash");
  EXPECT_TRUE(sidebar.moreOpen());
  EXPECT_FALSE(sidebar.moreExpanded());
  // Null means the key was never stored: the group is open because Trash is selected, not because
  // the setting was changed.
  EXPECT_TRUE(Settings::standard().value("sidebarMoreExpanded").is_null());
  // Clicking More while Trash is selected flips the setting; the group stays open.
  sidebar.toggleMoreExpanded();
  EXPECT_EQ(Settings::standard().value("sidebarMoreExpanded"), true);
  EXPECT_TRUE(sidebar.moreOpen());
  // This second toggle turns the setting off again, leaving the selected Trash row as the only
  // reason the group is open. Choosing the inbox next therefore closes it; with the setting still
  // on it would stay open.
  sidebar.toggleMoreExpanded();
  EXPECT_TRUE(sidebar.moreOpen());
  sidebar.selectMailbox("inbox");
  EXPECT_FALSE(sidebar.moreOpen());
  // A search while Trash is listed takes its highlight, and so the group closes.
  sidebar.selectMailbox("junk");
  model->setSearchText("is:unread");
  EXPECT_FALSE(sidebar.moreOpen());
}

TEST_F(SidebarTest, MarkAllAsReadMarksTheInboxWhateverListIsOnScreen) {
  const auto sent = testing::addTestFolder(store(), "acct", "Sent", FolderRole::sent);
  message(inbox, "a");
  message(inbox, "b");
  message(sent, "s");
  model->setMailbox(Mailbox::sent);
  // Sent's single conversation has to be on screen before the command runs, so that marking must
  // first wait for the inbox's list.
  ASSERT_TRUE(reloadAndWait(1));
  SidebarModel sidebar(model.get());
  sidebar.markInboxRead();
  EXPECT_EQ(model->mailbox(), Mailbox::inbox);
  // The mailbox switches at once but the marking completes later, so the toast is awaited before
  // the store is read.
  ASSERT_TRUE(waitUntil([&] { return model->toast() && model->toast()->message == "Marked all as read"; }));
  // The model's query now describes the inbox, since the command switched to it. The size check
  // keeps the loop below from passing on an empty result.
  auto inboxRows = store().threads(model->threadQuery(), model->now());
  ASSERT_EQ(inboxRows.size(), 2u);
  for (const auto& thread : inboxRows) EXPECT_FALSE(thread.isUnread) << thread.threadKey;
  model->setMailbox(Mailbox::sent);
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 1 && model->threads()[0].threadKey == "s"; }));
  // The conversation that was on screen when the command was given is still unread, so the marking
  // did not fall on the old list.
  EXPECT_TRUE(model->threads()[0].isUnread);
}

TEST_F(SidebarTest, AccountRowsCarryCountsWarningsAndDots) {
  // A default-constructed QLocale takes the current default, kept here because setDefault changes
  // it for the whole process.
  const QLocale previous;
  // German groups digits with a dot, so 1234 reads "1.234" and can't be mistaken for English or
  // ungrouped output.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  addAccount("acct", "Work", Provider::fastmail, 2);
  SidebarModel sidebar(model.get());
  ASSERT_EQ(sidebar.accountRows().size(), 1);
  auto only = sidebar.accountRows()[0].toMap();
  // With a single account there is nothing to tell apart, so no dot; the same row gets one below
  // once a second account exists.
  EXPECT_FALSE(only.value("showsDot").toBool());
  EXPECT_EQ(only.value("countText"), "");
  EXPECT_EQ(only.value("tooltip"), "acct@example.com");

  // Each message has its own thread key and so makes its own conversation. Four digits are needed
  // for a grouping separator to appear.
  for (int i = 0; i < 1234; ++i) message(inbox, "t" + std::to_string(i));
  addAccount("home", "Home", Provider::gmail, 5);
  // The messages went straight into the store, so the model is told to reload before the counts
  // are awaited.
  model->reload(false);
  ASSERT_TRUE(waitUntil([&] { return sidebar.accountRows().size() == 2 &&
                                     sidebar.accountRows()[0].toMap().value("count").toInt() == 1234; }));
  auto work = sidebar.accountRows()[0].toMap();
  EXPECT_EQ(work.value("countText"), "1.234");
  // The accessible value carries the plain digits, without the locale's separator.
  EXPECT_EQ(work.value("accessibleValue"), "1234");
  EXPECT_TRUE(work.value("showsDot").toBool());
  EXPECT_EQ(work.value("colorIndex"), 2);
  EXPECT_EQ(sidebar.accountRows()[1].toMap().value("provider"), "gmail");
  EXPECT_EQ(row(sidebar, "inbox").value("countText"), "1.234");
  EXPECT_EQ(row(sidebar, "sent").value("countText"), "");
  EXPECT_EQ(countText(0), "");
  QLocale::setDefault(previous);
}

TEST_F(SidebarTest, PickerFooterAndAccountFilter) {
  SidebarModel sidebar(model.get());
  // No account: the picker offers only All Accounts; the footer is Quillmere's.
  EXPECT_EQ(sidebar.pickerTitle(), "All Accounts");
  EXPECT_EQ(sidebar.accountChoices().size(), 1);
  EXPECT_FALSE(sidebar.hasAccounts());
  EXPECT_EQ(sidebar.footerTitle(), "Quillmere");
  EXPECT_EQ(sidebar.footerEmail(), "?");

  addAccount("acct", "Work", Provider::fastmail);
  addAccount("home", "Home", Provider::gmail);
  // Entry 0 is All Accounts, so the second account is at index 2 here but at index 1 in
  // accountRows(), which has no such entry.
  EXPECT_EQ(sidebar.accountChoices()[2].toMap().value("title"), "Home   home@example.com");
  sidebar.chooseAccount("home");
  EXPECT_EQ(sidebar.pickerTitle(), "Home");
  EXPECT_TRUE(sidebar.accountRows()[1].toMap().value("isSelected").toBool());
  // The footer shows the first account whatever the filter.
  EXPECT_EQ(sidebar.footerTitle(), "Work Lee");
  // Toggling the account that is already the filter clears the filter; toggling another one sets
  // it.
  sidebar.toggleAccount("home");
  EXPECT_EQ(model->accountFilter(), std::nullopt);
  sidebar.toggleAccount("acct");
  EXPECT_EQ(model->accountFilter(), "acct");
  sidebar.chooseAccount("");
  EXPECT_EQ(model->accountFilter(), std::nullopt);
  // A filter naming a removed account reads as All Accounts.
  model->setAccountFilter(std::string("gone"));
  EXPECT_EQ(sidebar.pickerTitle(), "All Accounts");
  for (const auto& account : sidebar.accountRows()) EXPECT_FALSE(account.toMap().value("isSelected").toBool());
}

TEST_F(SidebarTest, DemoModeShowsTheBannerAndChecksNothing) {
  AppModel::Options options;
  options.demo = true;
  options.directory = home.home() / "demo";
  options.timers = timers;
  AppModel demo(options);
  // Declared after the demo model, so it is destroyed first, as the sidebar requires the
  // application model to outlive it.
  SidebarModel sidebar(&demo);
  EXPECT_TRUE(sidebar.isDemo());
  EXPECT_EQ(sidebar.status().value("text"), "Sample mail");
  sidebar.checkForNewMail();  // no engine: nothing happens
  sidebar.addAccount();
  EXPECT_TRUE(demo.isAddingAccount());
}

TEST_F(SidebarTest, ChangesNotifyOnlyWhenWhatIsShownChanged) {
  SidebarModel sidebar(model.get());
  int changes = 0;
  QObject::connect(&sidebar, &SidebarModel::changed, [&] { ++changes; });
  model->setMailbox(Mailbox::inbox);  // already the inbox
  model->setSearchText("   ");        // still an empty query
  EXPECT_EQ(changes, 0);
  model->setMailbox(Mailbox::drafts);
  // One row loses the highlight and another gains it, yet changed() comes once for the whole
  // update.
  EXPECT_EQ(changes, 1);
}

// Each property notifies alone: the views bound to the account rows (and,
// through hasAccounts, to the folder list) are not re-read when only the
// mailbox selection moved, as it does for every search.
TEST_F(SidebarTest, EachChangeSignalsOnlyTheValuesItChanged) {
  addAccount("acct", "Work", Provider::fastmail);
  addAccount("home", "Home", Provider::gmail);
  SidebarModel sidebar(model.get());
  // The comparison below covers order as well as content, so the expected lists follow the order
  // in which the signals are emitted.
  QStringList fired;
  const std::pair<const char*, void (SidebarModel::*)()> signals[] = {
      {"picker", &SidebarModel::pickerChanged},
      {"assistant", &SidebarModel::assistantSelectedChanged},
      {"subscriptions", &SidebarModel::subscriptionsSelectedChanged},
      {"mailboxes", &SidebarModel::mailboxesChanged},
      {"moreExpanded", &SidebarModel::moreExpandedChanged},
      {"moreOpen", &SidebarModel::moreOpenChanged},
      {"accountsExpanded", &SidebarModel::accountsExpandedChanged},
      {"hasAccounts", &SidebarModel::hasAccountsChanged},
      {"accountRows", &SidebarModel::accountRowsChanged},
      {"isDemo", &SidebarModel::isDemoChanged},
      {"footer", &SidebarModel::footerChanged},
      {"status", &SidebarModel::statusChanged},
  };
  for (const auto& [name, signal] : signals)
    QObject::connect(&sidebar, signal, [&fired, name = QString(name)] { fired << name; });
  // The cases build on each other. The second search fires nothing because the first already took
  // the highlight. The assistant takes it from Trash, which also closes More; with the assistant
  // still open, expanding More at the end therefore changes both the setting and the open state.
  struct Case {
    const char* name;
    std::function<void()> act;
    QStringList fired;
  } cases[] = {
      {"a search", [&] { model->setSearchText("invoice"); }, {"mailboxes"}},
      {"another search", [&] { model->setSearchText("from:ann"); }, {}},
      {"search cleared", [&] { model->setSearchText(""); }, {"mailboxes"}},
      {"a mailbox under More", [&] { model->setMailbox(Mailbox::trash); }, {"mailboxes", "moreOpen"}},
      {"an account filter", [&] { sidebar.chooseAccount("home"); }, {"picker", "accountRows"}},
      {"the assistant", [&] { model->setShowsAssistant(true); }, {"assistant", "mailboxes", "moreOpen"}},
      {"the accounts folded", [&] { sidebar.toggleAccountsExpanded(); }, {"accountsExpanded"}},
      {"More expanded", [&] { sidebar.toggleMoreExpanded(); }, {"moreExpanded", "moreOpen"}},
  };
  for (const auto& c : cases) {
    // Cleared before each action so a case sees only its own signals, which arrive before the act
    // returns.
    fired.clear();
    c.act();
    EXPECT_EQ(fired, c.fired) << c.name;
  }
}

}  // namespace
}  // namespace quillmere
