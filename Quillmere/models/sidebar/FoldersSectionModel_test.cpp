// The folders section: wording, grouping, indentation, menus and the
// delete confirmation, over a model without an engine.
#include "models/sidebar/FoldersSectionModel.h"

#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;

// Puts accounts and folders into the fixture's model and picks rows out of a section by group or
// by name.
class FoldersSectionTest : public AppModelFixture {
 protected:
  // Only the id, name and provider differ between accounts: the provider decides the label or
  // folder wording, the name becomes the caption.
  void addAccount(const std::string& id, const std::string& name, Provider provider) {
    model->saveAccount(Account::make(id, name, id + "@example.com", "", provider, 0, "imap.test", 993,
                                     ConnectionSecurity::tls, "smtp.test", 465, ConnectionSecurity::tls, std::nullopt,
                                     AuthKind::password, ""));
  }
  // Stores the account's folders and reads the user folders again.
  void folders(const std::string& accountID, std::vector<std::string> paths) {
    std::vector<std::pair<std::string, FolderRole>> rows;
    for (auto& path : paths) rows.emplace_back(std::move(path), FolderRole::other);
    // This writes to the store only; the reload that follows is what brings the folders into the
    // model and on to a section.
    store().saveFolders(accountID, rows);
    model->reloadUserFolders();
  }
  // The group index is not checked here, so callers first assert how many groups there are.
  static QVariantList rowsOf(const FoldersSectionModel& section, int group) {
    return section.groups()[group].toMap().value("folders").toList();
  }
  // The first match in group order wins, so names must be unique within a test. `name` is the last
  // part of the path, "Mon" for "Projects/2026/Q1/Week 1/Mon", and an unknown name gives an empty
  // map.
  static QVariantMap rowNamed(const FoldersSectionModel& section, const QString& name) {
    for (const auto& group : section.groups())
      for (const auto& row : group.toMap().value("folders").toList())
        if (row.toMap().value("name") == name) return row.toMap();
    return {};
  }
};

// The section exists before the accounts do, so each later wording has to reach it through the
// model's signals. The checks follow without waiting and rely on those signals arriving during the
// calls.
TEST_F(FoldersSectionTest, LabelsOrFoldersWording) {
  FoldersSectionModel section(model.get());
  EXPECT_EQ(section.title(), "Folders");  // no account at all
  addAccount("acct", "Mail", Provider::gmail);
  EXPECT_EQ(section.title(), "Labels");
  EXPECT_EQ(section.plusLabel(), "New label");
  folders("acct", {"Receipts"});
  addAccount("work", "Work", Provider::fastmail);
  folders("work", {"Clients"});
  // One account that does not use labels is enough to turn the heading back to folders.
  EXPECT_EQ(section.title(), "Folders");
  EXPECT_EQ(section.plusLabel(), "New folder");
  // The Gmail account's rows keep the label wording, the other's the folder one.
  auto receipts = rowNamed(section, "Receipts");
  EXPECT_TRUE(receipts.value("isLabel").toBool());
  EXPECT_EQ(receipts.value("symbol"), "tag");
  EXPECT_EQ(receipts.value("defaultColorName"), "gray");
  EXPECT_EQ(receipts.value("newInsideTitle"), QString::fromUtf16(u"New Label Inside \u201CReceipts\u201D\u2026"));
  EXPECT_EQ(receipts.value("deleteTitle"), QString::fromUtf16(u"Delete Label\u2026"));
  auto clients = rowNamed(section, "Clients");
  EXPECT_EQ(clients.value("symbol"), "folder");
  EXPECT_EQ(clients.value("defaultColorName"), "blue");
  EXPECT_EQ(clients.value("deleteTitle"), QString::fromUtf16(u"Delete Folder\u2026"));
  // A folder whose account has gone is a folder.
  FolderRecord orphan;
  // No account has this id, and the record is never stored, since kind() looks only at its
  // accountID.
  orphan.accountID = "gone";
  orphan.path = "Old";
  EXPECT_EQ(section.kind(orphan), "folder");
}

// Checks the grouping in both forms, as groups() and as the flat rows(), first with one account
// and then with three.
TEST_F(FoldersSectionTest, GroupsFollowTheAccountsWithCaptionsOnlyForSeveral) {
  addAccount("acct", "Mail", Provider::fastmail);
  // Five levels deep, one more than the indentation distinguishes.
  folders("acct", {"Projects", "Projects/2026", "Projects/2026/Q1", "Projects/2026/Q1/Week 1", "Projects/2026/Q1/Week 1/Mon"});
  FoldersSectionModel section(model.get());
  ASSERT_EQ(section.groups().size(), 1);
  EXPECT_EQ(section.groups()[0].toMap().value("caption"), "");
  QList<double> indents;
  for (const auto& row : rowsOf(section, 0)) indents << row.toMap().value("indent").toDouble();
  // Each level adds 14 up to 42, so "Mon" at the fifth level stays at 42 instead of reaching 56.
  EXPECT_EQ(indents, (QList<double>{0, 14, 28, 42, 42}));
  EXPECT_EQ(rowNamed(section, "Mon").value("displayPath"), "Projects/2026/Q1/Week 1/Mon");

  // Three accounts now exist but only two have folders, which tells the number of accounts, which
  // turns captions on, from the number of groups.
  addAccount("empty", "Empty", Provider::fastmail);
  addAccount("b", "Second", Provider::fastmail);
  folders("b", {"Travel"});
  ASSERT_EQ(section.groups().size(), 2);  // the account without folders gets no group
  EXPECT_EQ(section.groups()[0].toMap().value("caption"), "Mail");
  EXPECT_EQ(section.groups()[1].toMap().value("caption"), "Second");
  EXPECT_EQ(rowsOf(section, 1).size(), 1);

  // The same as one list: each caption, then its folders; nothing folded.
  QStringList flat;
  // Writes each row as its kind and its text, so one comparison covers the order of captions and
  // folders together.
  for (const auto& value : section.rows()) {
    const QVariantMap row = value.toMap();
    flat << row.value("kind").toString() + ":" + (row.value("kind") == "caption" ? row.value("caption") : row.value("name")).toString();
  }
  EXPECT_EQ(flat, (QStringList{"caption:Mail", "folder:Projects", "folder:2026", "folder:Q1", "folder:Week 1", "folder:Mon",
                               "caption:Second", "folder:Travel"}));
  // Folding must empty the flat list while groups() still reports both accounts; unfolding brings
  // back all 8 rows.
  section.toggleExpanded();
  EXPECT_TRUE(section.rows().isEmpty());
  EXPECT_EQ(section.groups().size(), 2);
  section.toggleExpanded();
  EXPECT_EQ(section.rows().size(), flat.size());
}

// Sheet commands are checked by the value they leave in folderSheet(), colour and selection by the
// row that the section shows afterwards.
TEST_F(FoldersSectionTest, MenusOpenTheSheetAndColourTheFolder) {
  addAccount("acct", "Mail", Provider::fastmail);
  folders("acct", {"Projects"});
  FoldersSectionModel section(model.get());
  // A copy, so it can still be compared with the sheets after the model has changed.
  const FolderRecord projects = model->userFolders().front();
  const qint64 id = projects.id;

  model->setAccountFilter(std::string("acct"));
  section.newFolder();
  EXPECT_EQ(model->folderSheet(), (FolderSheet{FolderSheet::Create{"acct", std::nullopt, std::nullopt}}));
  // Without a filter the sheet opens with no account chosen.
  model->setAccountFilter(std::nullopt);
  section.newFolder();
  EXPECT_EQ(model->folderSheet(), (FolderSheet{FolderSheet::Create{std::nullopt, std::nullopt, std::nullopt}}));
  section.newFolderInside(id);
  // The account comes from the folder itself, as the filter is empty by now.
  EXPECT_EQ(model->folderSheet(), (FolderSheet{FolderSheet::Create{"acct", projects, std::nullopt}}));
  section.rename(id);
  EXPECT_EQ(model->folderSheet(), (FolderSheet{FolderSheet::Rename{projects}}));

  section.setColor(id, "teal");
  EXPECT_EQ(rowNamed(section, "Projects").value("colorName"), "teal");
  section.setColor(id, "");
  EXPECT_EQ(rowNamed(section, "Projects").value("colorName"), "");
  // "None" is not among the nine choices, and Gray is the last at index 8; a new FolderColor
  // changes these checks.
  EXPECT_EQ(section.colorChoices().size(), 9);
  EXPECT_EQ(section.colorChoices()[8].toMap().value("title"), "Gray");

  section.showFolder(id);
  ASSERT_TRUE(model->folder());
  EXPECT_EQ(model->folder()->id, id);
  // Selection changes the symbol too: the row of an open folder has the filled one.
  EXPECT_EQ(rowNamed(section, "Projects").value("symbol"), "folder.fill");
  EXPECT_TRUE(rowNamed(section, "Projects").value("isSelected").toBool());
}

// Follows one request to its cancelling and a second to its confirmation, with the folder still
// there after both.
TEST_F(FoldersSectionTest, DeleteAsksFirstAndCancellingLeavesTheFolder) {
  addAccount("acct", "Mail", Provider::gmail);
  folders("acct", {"Receipts"});
  FoldersSectionModel section(model.get());
  const qint64 id = model->userFolders().front().id;
  EXPECT_FALSE(section.isConfirmingDelete());
  EXPECT_EQ(section.deleteTitle(), "");
  section.requestDelete(id);
  ASSERT_TRUE(section.isConfirmingDelete());
  EXPECT_EQ(section.deleteTitle(), QString::fromUtf16(u"Delete \u201CReceipts\u201D?"));
  EXPECT_EQ(section.deleteActionTitle(), "Delete Label");
  EXPECT_EQ(section.deleteMessage(),
            "The label is removed from Gmail. Your mail stays in All Mail and keeps its other labels.");
  section.cancelDelete();
  EXPECT_FALSE(section.isConfirmingDelete());
  EXPECT_EQ(model->userFolders().size(), 1u);
  // Asking again opens the dialog again; without an engine deleting does nothing.
  section.requestDelete(id);
  EXPECT_TRUE(section.isConfirmingDelete());
  // Confirming clears the question at once, whatever becomes of the removal.
  section.confirmDelete();
  EXPECT_FALSE(section.isConfirmingDelete());
  EXPECT_EQ(model->userFolders().size(), 1u);
  // Nothing is pending at this point, so an unknown id must leave it that way.
  section.requestDelete(987654);  // unknown
  EXPECT_FALSE(section.isConfirmingDelete());
}

TEST_F(FoldersSectionTest, TheDisclosureIsStoredAndOnlyItChangesIt) {
  FoldersSectionModel section(model.get());
  EXPECT_TRUE(section.expanded());
  section.toggleExpanded();
  EXPECT_FALSE(section.expanded());
  EXPECT_EQ(Settings::standard().value("sidebarFoldersExpanded"), false);
  // A new section starts with expanded_ true, so false here shows that its constructor read the
  // stored setting.
  FoldersSectionModel again(model.get());
  EXPECT_FALSE(again.expanded());
}

}  // namespace
}  // namespace quillmere
