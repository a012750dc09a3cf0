/*
 * Signs one user in through a tap and mirrors the server's folders into a store, then lends both
 * to the outgoing steps through context(). The callbacks there read and change the public fields,
 * so a test can inspect or preset that state. ingest() and serverFlags() each open a direct
 * connection through observer(), which leaves the tapped client's traffic and selected folder
 * alone.
 */
#include "tests/support/SessionStandIn.h"

#include "tests/support/StoreSeed.h"

namespace quillmere::testing {
namespace {

imap::ConnectionSettings plainSettings(int port) {
  imap::ConnectionSettings settings;
  settings.host = Dovecot::kHost;
  settings.port = port;
  settings.security = TransportSecurity::plain;
  settings.readTimeout = std::chrono::seconds(60);  // a loaded machine is slow, and time is not tested here
  return settings;
}

// INBOX is known by its name; the rest go by attribute, and the first match wins when a mailbox
// has several.
FolderRole roleOf(const imap::Mailbox& mailbox) {
  if (mailbox.name == "INBOX") return FolderRole::inbox;
  if (mailbox.hasAttribute("\\Sent")) return FolderRole::sent;
  if (mailbox.hasAttribute("\\Drafts")) return FolderRole::drafts;
  if (mailbox.hasAttribute("\\Trash")) return FolderRole::trash;
  if (mailbox.hasAttribute("\\Junk")) return FolderRole::junk;
  if (mailbox.hasAttribute("\\Archive")) return FolderRole::archive;
  return FolderRole::other;
}

}  // namespace

SessionStandIn::SessionStandIn(const Dovecot& server, const std::string& user,
                               const std::optional<std::filesystem::path>& storePath)
    : store(std::make_shared<Store>(storePath)), server_(server), user_(user) {
  account = makeAccount("acct-" + user, user + "@example.test");
  account.username = user;
  store->saveAccount(account);
  // The tap must exist before the client, which connects to the tap's port and not to the
  // server's.
  tap_ = std::make_unique<ImapTap>(server.imapPort());
  client_ = std::make_unique<imap::ImapClient>(plainSettings(tap_->port()));
  client_->connect();
  client_->login(user, user + "-password");
  // Needs both the signed-in client and the saved account, so it comes last.
  refreshFolders();
}

OutgoingContext SessionStandIn::context() {
  OutgoingContext context;
  context.account = account;
  context.password = user_ + "-password";
  context.store = store.get();
  context.select = [this](const std::string& path, imap::ImapClient& client) {
    // No second select for a folder already selected, which matters to tests that count commands.
    if (selectedPath == path) return;
    client.select(path);
    selectedPath = path;
  };
  context.ensureFolder = [this](const FolderRecord& folder, imap::ImapClient& client) {
    if (serverPaths.count(folder.path)) return;
    client.createMailbox(folder.path);
    // Recorded only after the creation returns, so one that throws is tried again next time.
    serverPaths.insert(folder.path);
  };
  context.serverHasPath = [this](const std::string& path) { return serverPaths.count(path) > 0; };
  // Setting no path makes the next select go to the server.
  context.setSelectedPath = [this](std::optional<std::string> path) { selectedPath = std::move(path); };
  context.requestFullSync = [this] { fullSyncWanted = true; };
  context.credential = [](const Account&, const std::string& password) { return password; };
  context.server = client_.get();
  return context;
}

void SessionStandIn::refreshFolders() {
  std::vector<std::pair<std::string, FolderRole>> named;
  // Cleared first, so folders gone from the server drop out of the set.
  serverPaths.clear();
  for (const auto& mailbox : client_->listMailboxes("*")) {
    // Names that can't be selected hold no messages and are left out of both the set and the
    // store.
    if (!mailbox.isSelectable()) continue;
    serverPaths.insert(mailbox.name);
    named.emplace_back(mailbox.name, roleOf(mailbox));
  }
  store->saveFolders(account.id, named);
}

std::int64_t SessionStandIn::folderID(const std::string& path) {
  for (const auto& folder : store->folders(account.id)) {
    if (folder.path == path) return folder.id;
  }
  // A path the store doesn't know is saved with the role "other". This touches only the store: no
  // mailbox is created on the server and serverPaths stays as it is.
  return store->saveFolders(account.id, {{path, FolderRole::other}}).back().id;
}

std::map<std::uint32_t, std::int64_t> SessionStandIn::ingest(const std::string& path) {
  auto reader = observer();
  reader->select(path);
  std::map<std::uint32_t, std::int64_t> rows;
  std::int64_t folder = folderID(path);
  imap::FetchItems items = imap::FetchItems::flagsOnly();
  // The envelope carries the Message-ID, which a flags-only fetch would leave out.
  items.envelope = true;
  for (const auto& summary : reader->fetchFromUID(1, items)) {
    // Without a UID there is no key to file the message under.
    if (!summary.uid) continue;
    // The message's own Message-ID, so the server can be searched for it.
    std::string id = "<" + user_ + "-" + path + "-" + std::to_string(*summary.uid) + "@example.test>";
    if (summary.envelope && summary.envelope->messageID) id = *summary.envelope->messageID;
    rows[*summary.uid] = addMessage(*store, account.id, folder, makeHeader(*summary.uid, id));
  }
  return rows;
}

std::unique_ptr<imap::ImapClient> SessionStandIn::observer() const {
  auto client = std::make_unique<imap::ImapClient>(plainSettings(server_.imapPort()));
  client->connect();
  client->login(user_, user_ + "-password");
  return client;
}

std::map<std::uint32_t, std::set<std::string>> SessionStandIn::serverFlags(const std::string& path) const {
  auto reader = observer();
  reader->select(path);
  std::map<std::uint32_t, std::set<std::string>> flags;
  for (const auto& summary : reader->fetchFromUID(1, imap::FetchItems::flagsOnly())) {
    if (!summary.uid) continue;
    // Makes the entry even when there are no flags, so a message without flags shows as an empty
    // set and a missing message as no entry.
    auto& set = flags[*summary.uid];
    if (summary.flags) set.insert(summary.flags->begin(), summary.flags->end());
  }
  return flags;
}

}  // namespace quillmere::testing
