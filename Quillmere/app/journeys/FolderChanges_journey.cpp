// Folders another client (a webmail, a phone) renames and deletes while the
// application runs, as a person sees them: after Check for New Mail the
// sidebar shows a renamed folder once, under its new name, and a deleted
// one not at all; the folder she had open leaves her in the inbox; a search
// finds the renamed folder's mail once; a conversation moved by keyboard
// into a folder deleted meanwhile comes back with the failure toast. The
// server is laid out both ways other servers are: "/" with dots allowed in
// names, and "." with the folders under INBOX.
#include <QQuickItem>

#include <algorithm>

#include "app/journeys/EveryDialog.h"
#include "models/testing/ServerAccountTesting.h"
#include "net/imap/ImapClient.h"
#include "store/Store.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

struct Layout {
  const char* name;
  char separator;
  const char* prefix;
};

class FolderChangesJourney : public EveryDialogJourney, public ::testing::WithParamInterface<Layout> {
 protected:
  Dovecot::Options server() const {
    Dovecot::Options options;
    options.separator = GetParam().separator;
    options.prefix = GetParam().prefix;
    return options;
  }
  bool slashes() const { return GetParam().separator == '/'; }
  // A folder's name as the server stores it, given with "/" between levels.
  std::string onServer(std::string name) const {
    std::replace(name.begin(), name.end(), '/', GetParam().separator);
    return name;
  }
  // Its path, as another client names it.
  std::string path(const std::string& name) const { return GetParam().prefix + onServer(name); }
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
  // The sidebar's row of that label.
  QQuickItem* sidebarRow(const std::string& label) const {
    QQuickItem* labelItem = item(QStringLiteral("sidebarRowLabel"), [&](QQuickItem* entry) {
      return entry->property("text").toString().toStdString() == label;
    });
    return labelItem;
  }
  bool everOffline() const {
    for (const auto& [account, status] : model().statuses())
      if (status.kind() == SyncStatus::Kind::offline) return true;
    return false;
  }
  // How many rows of the list hold `text`.
  size_t rowsWith(const std::string& text) const {
    auto rows = tableRows();
    return std::count_if(rows.begin(), rows.end(),
                         [&](const std::string& row) { return row.find(text) != std::string::npos; });
  }
  // The text of the item the keyboard is on in the open menu.
  std::string highlightedMenuItem() const {
    QQuickItem* entry = any(
        [](QQuickItem* entry) { return entry->inherits("QQuickMenuItem") && entry->property("highlighted").toBool(); },
        500ms);
    return entry ? entry->property("text").toString().toStdString() : "";
  }
};

TEST_P(FolderChangesJourney, RenamedAndDeletedElsewhereInTheSidebarSearchAndMoves) {
  std::vector<std::string> quarter;
  for (int n = 11; n <= 13; ++n)
    quarter.push_back(message(n, "Carla Diaz <carla@example.com>", "Kumquat forecast " + std::to_string(n)));
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday"),
         message(2, "Ben Ode <ben@example.com>", "Flight details")},
        [&](Account&, AppModel::Options&) {
          dovecot().seed("alice", onServer("Projects/2026/Q4"), quarter);
          dovecot().seed("alice", onServer("Old notes"), {message(21, "Ben Ode <ben@example.com>", "Old note")});
          dovecot().seed("alice", "Receipts", {message(22, "Shop <noreply@shop.example>", "Your receipt")});
          if (slashes()) dovecot().seed("alice", "Release v1.2", {message(23, "Ben Ode <ben@example.com>", "Notes")});
        },
        server());
  ASSERT_TRUE(waitFor([&] { return sidebarShows("Q4") && sidebarShows("Old notes") && sidebarShows("Receipts"); }, 30s))
      << ::testing::PrintToString(sidebarLabels());
  if (slashes()) {
    EXPECT_TRUE(sidebarShows("Release v1.2")) << ::testing::PrintToString(sidebarLabels());
    EXPECT_FALSE(sidebarShows("2")) << ::testing::PrintToString(sidebarLabels());
  }

  // She opens Q4: its mail comes.
  click(sidebarRow("Q4"));
  ASSERT_TRUE(waitFor([&] { return rowsWith("Kumquat forecast") == 3; }, 30s))
      << ::testing::PrintToString(tableRows());

  // Elsewhere, Old notes is deleted; she checks for new mail. None of its
  // mail was stored, so no conversation of hers changes.
  auto other = otherClient();
  other->deleteMailbox(path("Old notes"));
  key("ctrl+shift+n");
  EXPECT_TRUE(waitFor([&] { return !sidebarShows("Old notes"); }, 30s)) << ::testing::PrintToString(sidebarLabels());

  // Then Q4 is renamed, and she checks again.
  other->renameMailbox(path("Projects/2026/Q4"), path("Projects/2026/Q4-done"));
  key("ctrl+shift+n");
  EXPECT_TRUE(waitFor([&] { return sidebarShows("Q4-done") && !sidebarShows("Q4"); }, 30s))
      << ::testing::PrintToString(sidebarLabels());
  // The folder she had open is gone: she is in the inbox.
  EXPECT_TRUE(waitFor([&] { return !model().folder() && model().listTitle() == "Inbox"; }))
      << model().listTitle();
  EXPECT_TRUE(tableRow("Lunch on Friday"));
  EXPECT_FALSE(everOffline());

  // The renamed folder holds its mail; a search finds each message once.
  click(sidebarRow("Q4-done"));
  ASSERT_TRUE(waitFor([&] { return rowsWith("Kumquat forecast") == 3; }, 30s))
      << ::testing::PrintToString(tableRows());
  click(item(QStringLiteral("searchField")));
  type("kumquat");
  EXPECT_TRUE(waitFor([&] { return model().listTitle() == "Search" && rowsWith("Kumquat forecast") == 3; }, 10s))
      << ::testing::PrintToString(tableRows());
  // Each message once: no copy is left of the folder that was renamed.
  for (const auto& thread : model().threads())
    EXPECT_EQ(thread.messageCount, 1) << thread.subject;
  EXPECT_EQ(model().threads().size(), 3u);
  key("Escape");
  ASSERT_TRUE(waitFor([&] { return model().searchText().empty(); }));

  // Back in the inbox, she moves Lunch on Friday into Receipts by keyboard,
  // unaware that Receipts has just been deleted elsewhere.
  click(item(QStringLiteral("mailbox-inbox")));
  ASSERT_TRUE(waitFor([&] { return !model().folder() && rowsWith("Lunch on Friday") == 1; }));
  other->deleteMailbox(path("Receipts"));
  key("Escape");
  for (int step = 0; step < 4 && !(model().openThread() && model().openThread()->subject == "Lunch on Friday"); ++step) {
    key("j");
    waitFor([] { return false; }, 200ms);
  }
  ASSERT_TRUE(model().openThread() && model().openThread()->subject == "Lunch on Friday");
  for (int stop = 0; stop < 40; ++stop) {
    QQuickItem* focused = focusedItem();
    if (focused && focused->objectName() == QLatin1String("folderMenuButton")) break;
    key("Tab");
  }
  ASSERT_TRUE(focusedItem() && focusedItem()->objectName() == QLatin1String("folderMenuButton"))
      << "Tab did not reach the folder menu";
  key("space");
  ASSERT_TRUE(waitFor(menuOpen));
  // Listed by its whole path ("INBOX/Receipts" under INBOX.).
  auto onReceipts = [&] { return QString::fromStdString(highlightedMenuItem()).endsWith(QStringLiteral("Receipts")); };
  for (int step = 0; step < 12 && !onReceipts(); ++step) key("Down");
  ASSERT_TRUE(onReceipts()) << highlightedMenuItem();
  key("Return");

  EXPECT_TRUE(shownToast("Couldn't move to \u201CReceipts\u201D: the folder is no longer on the server."));
  EXPECT_TRUE(waitFor([&] { return rowsWith("Lunch on Friday") == 1; }, 30s)) << "the conversation did not come back";
  EXPECT_TRUE(waitFor([&] { return !sidebarShows("Receipts"); }, 30s)) << ::testing::PrintToString(sidebarLabels());
  EXPECT_FALSE(everOffline());

  // With the row's menu, she files Flight details into the renamed folder.
  rightClick(tableRow("Flight details"));
  ASSERT_TRUE(waitFor(showing("rowContextMenu")));
  QQuickItem* moveTo = any([](QQuickItem* entry) {
    auto* submenu = entry->inherits("QQuickMenuItem") ? entry->property("subMenu").value<QObject*>() : nullptr;
    return submenu && submenu->property("title").toString().startsWith(QLatin1String("Move"));
  });
  ASSERT_TRUE(moveTo);
  click(moveTo);
  QQuickItem* done = any([](QQuickItem* entry) {
    return entry->inherits("QQuickMenuItem") && entry->property("text").toString().endsWith(QStringLiteral("Q4-done"));
  });
  ASSERT_TRUE(done);
  hover(done);
  click(done);
  EXPECT_TRUE(waitFor([&] { return rowsWith("Flight details") == 0; })) << ::testing::PrintToString(tableRows());
  click(sidebarRow("Q4-done"));
  EXPECT_TRUE(waitFor([&] { return rowsWith("Flight details") == 1 && rowsWith("Kumquat forecast") == 3; }, 30s))
      << ::testing::PrintToString(tableRows());
  EXPECT_TRUE(waitFor([&] { return otherClient()->select(path("Projects/2026/Q4-done")).messageCount == 4; }, 30s))
      << "the move did not reach the server";

  auto listed = other->listMailboxes("*");
  EXPECT_TRUE(std::none_of(listed.begin(), listed.end(),
                           [&](const imap::Mailbox& mailbox) { return mailbox.name == path("Receipts"); }))
      << "the folder was made again";
}

INSTANTIATE_TEST_SUITE_P(Layouts, FolderChangesJourney,
                         ::testing::Values(Layout{"slash", '/', ""}, Layout{"inboxDot", '.', "INBOX."}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmere::testing
