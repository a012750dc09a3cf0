// Folders another client (a webmail, a phone) changes while the application
// runs, as a person sees them in the sidebar: a name with a dot in it shows
// whole on a server that uses "/"; a folder renamed elsewhere shows once,
// under its new name; a conversation moved with the row menu into a folder
// deleted meanwhile comes back with the failure toast, and the account never
// shows offline for any of it.
#include <QImage>
#include <QQuickItem>

#include <algorithm>

#include "app/journeys/EveryDialog.h"
#include "net/imap/ImapClient.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class FolderChangesJourney : public EveryDialogJourney {
 protected:
  std::unique_ptr<imap::ImapClient> otherClient() { return dovecot().signedIn("alice"); }
  // The labels of the sidebar's rows on screen.
  std::vector<std::string> sidebarLabels() const {
    std::vector<std::string> labels;
    findVisible(window()->contentItem(), [&](QQuickItem* entry) {
      if (entry->objectName() == QLatin1String("sidebarRowLabel"))
        labels.push_back(entry->property("text").toString().toStdString());
      return false;
    });
    return labels;
  }
  bool sidebarShows(const std::string& label) const {
    auto labels = sidebarLabels();
    return std::find(labels.begin(), labels.end(), label) != labels.end();
  }
  bool everOffline() const {
    for (const auto& [account, status] : model().statuses())
      if (status.kind() == SyncStatus::Kind::offline) return true;
    return false;
  }
  // Lists the folders again, as the next full pass does.
  void nudge() { model().engine()->nudge(std::nullopt, true); }
};

TEST_F(FolderChangesJourney, RenamedDeletedAndDottedFoldersInTheSidebar) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday"),
         message(2, "Ben Ode <ben@example.com>", "Flight details")});
  auto other = otherClient();
  for (const char* name : {"Release v1.2", "Clients/example.com", "Receipts", "Projects/Q4"}) other->createMailbox(name);
  nudge();
  EXPECT_TRUE(waitFor([&] {
    return sidebarShows("Release v1.2") && sidebarShows("example.com") && sidebarShows("Receipts") && sidebarShows("Q4");
  }, 30s)) << ::testing::PrintToString(sidebarLabels());
  EXPECT_FALSE(sidebarShows("2") || sidebarShows("com")) << ::testing::PrintToString(sidebarLabels());

  other->renameMailbox("Projects/Q4", "Projects/Q4-done");
  nudge();
  EXPECT_TRUE(waitFor([&] { return sidebarShows("Q4-done") && !sidebarShows("Q4"); }, 30s))
      << ::testing::PrintToString(sidebarLabels());
  EXPECT_FALSE(everOffline());

  // Receipts goes while her row menu is open on it: the move still lands in
  // the store at once, and comes back when the server has no such folder.
  rightClick(tableRow("Lunch on Friday"));
  ASSERT_TRUE(waitFor(showing("rowContextMenu")));
  QQuickItem* moveTo = submenuItem(1);
  ASSERT_TRUE(moveTo);
  click(moveTo);
  QQuickItem* receipts = menuItem(QStringLiteral("Receipts"));
  ASSERT_TRUE(receipts);
  other->deleteMailbox("Receipts");
  hover(receipts);
  click(receipts);
  EXPECT_TRUE(waitFor([&] {
    auto rows = tableRows();
    return std::none_of(rows.begin(), rows.end(), [](const std::string& row) { return row.find("Lunch on Friday") != std::string::npos; });
  }, 5s)) << "the move did not show at once";
  EXPECT_TRUE(shownToast("Couldn't move to \u201CReceipts\u201D: the folder is no longer on the server."));
  EXPECT_TRUE(tableRow("Lunch on Friday")) << "the conversation did not come back";
  EXPECT_TRUE(waitFor([&] { return !sidebarShows("Receipts"); }, 30s)) << ::testing::PrintToString(sidebarLabels());
  window()->grabWindow().save(QStringLiteral("folder-changes-journey.png"));
  EXPECT_FALSE(everOffline());
  auto listed = other->listMailboxes("*");
  EXPECT_TRUE(std::none_of(listed.begin(), listed.end(), [](const imap::Mailbox& mailbox) { return mailbox.name == "Receipts"; }))
      << "the folder was made again";
}

}  // namespace
}  // namespace quillmere::testing
