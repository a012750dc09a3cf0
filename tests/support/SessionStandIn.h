#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/OutgoingContext.h"
#include "model/Account.h"
#include "net/imap/ImapClient.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/ImapTap.h"

namespace quillmere::testing {

// Stands in for an account session in tests of the outgoing steps: a Store
// with the account (in memory, or the file at `storePath`, so a second
// stand-in can take over after the first one's process was killed), a
// signed-in IMAP client for one Dovecot user that talks through an ImapTap
// (so commands can be counted), and the session's bookkeeping of the
// selected folder and the server's paths.
class SessionStandIn {
 public:
  SessionStandIn(const Dovecot& server, const std::string& user,
                 const std::optional<std::filesystem::path>& storePath = std::nullopt);

  Account account;
  std::shared_ptr<Store> store;
  std::optional<std::string> selectedPath;
  std::set<std::string> serverPaths;
  bool fullSyncWanted = false;

  imap::ImapClient& client() { return *client_; }
  ImapTap& tap() { return *tap_; }
  // A context over this stand-in, as a session would fill it in.
  OutgoingContext context();

  // Lists the server's folders into serverPaths and the store (roles from
  // INBOX and the special-use attributes).
  void refreshFolders();
  std::int64_t folderID(const std::string& path);
  // Stores a row for every message of the folder, by UID, with the
  // message's Message-ID (a made-up one for a message without); returns
  // UID -> row id.
  std::map<std::uint32_t, std::int64_t> ingest(const std::string& path);

  // A second, independent client of the same user, straight to the server.
  std::unique_ptr<imap::ImapClient> observer() const;
  // UID -> flags of the folder as the server has them now.
  std::map<std::uint32_t, std::set<std::string>> serverFlags(const std::string& path) const;

 private:
  const Dovecot& server_;
  std::string user_;
  std::unique_ptr<ImapTap> tap_;
  std::unique_ptr<imap::ImapClient> client_;
};

}  // namespace quillmere::testing
