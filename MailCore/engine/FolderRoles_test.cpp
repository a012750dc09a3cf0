/*
 * Checks the roles at two levels. Hand-made listings go straight through the assignment and are
 * compared in listing order. Then a session connects to a Dovecot server, and the roles it saved
 * are read back from the store by path.
 */
#include "engine/FolderRoles.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/AccountSession.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using testing::Dovecot;
using testing::TestCA;

// The separator stays "/" even for names written with ".", because the assignment reads only names
// and attributes and splits at both characters.
imap::Mailbox box(std::string name, std::vector<std::string> attributes = {}) {
  return imap::Mailbox{std::move(name), std::move(attributes), '/'};
}

TEST(FolderRoles, AttributesBeforeNamesInRoleOrder) {
  struct Case {
    const char* what;
    std::vector<imap::Mailbox> listing;
    std::vector<FolderRole> expected;
  };
  using enum FolderRole;
  // In the second case sent is looked up before drafts, yet it passes over the mailbox named
  // "Sent": the attribute search covers the whole listing first and finds "Outgoing". Drafts then
  // takes "Sent" by its attribute.
  const Case cases[] = {
      {"names only", {box("INBOX"), box("Sent Items"), box("INBOX.Trash")}, {inbox, sent, trash}},
      {"attribute wins over the name",
       {box("Sent", {"\\Drafts"}), box("Outgoing", {"\\Sent"})},
       {drafts, sent}},
      {"all mail is the archive fallback",
       {box("INBOX"), box("[Gmail]/All Mail", {"\\All"}), box("[Gmail]/Spam", {"\\Junk"})},
       {inbox, archive, junk}},
      {"a real archive beats all mail", {box("[Gmail]/All Mail", {"\\All"}), box("Archive")}, {other, archive}},
      {"last two components", {box("INBOX.Junk.E-mail"), box("inbox")}, {junk, inbox}},
      {"inbox by name in any case", {box("Inbox")}, {inbox}},
      {"first role keeps the mailbox", {box("Trash", {"\\Sent"})}, {sent}},
      {"first in listing order wins", {box("Spam"), box("Junk")}, {junk, other}},
      {"gmail names", {box("[Gmail]/Sent Mail"), box("[Gmail]/Drafts"), box("[Gmail]/Trash")}, {sent, drafts, trash}},
      {"nothing known", {box("Receipts"), box("Lists/Rust")}, {other, other}},
  };
  // The label is printed on a mismatch, and the remaining cases still run.
  for (const auto& c : cases) EXPECT_EQ(FolderRoles::assign(c.listing), c.expected) << c.what;
}

// The listing of a real server with "." as separator, special-use
// attributes that disagree with the names and a \Noselect parent.
TEST(FolderRolesDovecot, SessionSavesSelectableFoldersWithRoles) {
  TestCA::shared().trust();
  testing::ScopedHome home;
  Dovecot::Options options;
  options.separator = '.';
  options.standardFolders = false;
  options.folders = {{"Sent", "\\Drafts", false},
                     {"Outbox", "\\Sent", false},
                     {"Archive", std::nullopt, true},
                     {"Everything", "\\All", false},
                     {"Lists.Spam", std::nullopt, false},
                     {"Deleted Messages", std::nullopt, false}};
  Dovecot server(options);

  auto store = std::make_shared<Store>(std::nullopt);
  Account account;
  account.id = "acct";
  account.imapHost = Dovecot::kHost;
  account.imapPort = server.imapsPort();
  account.username = "alice";
  store->saveAccount(account);
  auto session = std::make_shared<AccountSession>(account, "alice-password", store, [](const SyncStatus&) {});
  // No sync pass is started here: connecting alone has to list the folders and save them with
  // their roles.
  imap::ImapClient& client = session->onLoop().connect();
  EXPECT_EQ(session->onLoop().delimiter(), ".");

  std::map<std::string, FolderRole> roles;
  for (const auto& folder : store->folders("acct")) roles[folder.path] = folder.role;
  using enum FolderRole;
  // "Archive.Child" ends in "child", which is no known name, so archive finds neither attribute
  // nor name and falls back to "Everything" with its \All. "Lists.Spam" is junk by its last piece.
  std::map<std::string, FolderRole> expected = {{"INBOX", inbox},          {"Sent", drafts},     {"Outbox", sent},
                                                {"Archive.Child", other},  {"Everything", archive},
                                                {"Lists.Spam", junk},      {"Lists", other},     {"Deleted Messages", trash}};
  // Dovecot lists "Lists" only as a \Noselect parent; it is left out like Archive.
  expected.erase("Lists");
  // Whole maps are compared, so an extra folder fails the test just as a missing one does.
  EXPECT_EQ(roles, expected);
  // The unselectable parent must be absent from the server paths too, the set the backfill
  // consults before it works on a folder.
  EXPECT_FALSE(session->onLoop().serverPaths().count("Archive"));
  (void)client;
  session->stop();
}

}  // namespace
}  // namespace quillmere
