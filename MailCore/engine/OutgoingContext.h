#pragma once
#include <functional>
#include <optional>
#include <string>

#include "model/Account.h"
#include "model/Date.h"
#include "net/smtp/SmtpClient.h"
#include "store/FolderRecord.h"

namespace quillmere {

class Store;
namespace imap {
class ImapClient;
}

// What pushing changes, sending the outbox and uploading drafts need of an
// account's session: its account and secret, the store, and the session's
// own folder bookkeeping (which folder is selected, which paths the server
// listed). The session fills it in before each step; every callback runs on
// the session's loop thread, the only thread that uses the IMAP client.
// `store` must outlive the step.
struct OutgoingContext {
  Account account;
  std::string password;  // the secret the session was started with
  Store* store = nullptr;
  Clock now = systemClock();
  // Whether the session is being stopped; checked before each outbox claim.
  std::function<bool()> isCancelled = [] { return false; };

  // Selects the folder unless it is the one already selected.
  std::function<void(const std::string& path, imap::ImapClient& client)> select;
  // Creates the folder on the server unless the server listed its path; a
  // role folder made anew may get another path (AccountSession::ensureFolder).
  std::function<void(FolderRecord& folder, imap::ImapClient& client)> ensureFolder;
  // Whether the server listed the path (or the session created it).
  std::function<bool(const std::string& path)> serverHasPath;
  // Lists the server's folders again (serverHasPath follows): folders another
  // client renamed or deleted leave the store, and moves into them are given up.
  std::function<void(imap::ImapClient& client)> refreshFolders = [](imap::ImapClient&) {};
  // Tells the session which folder the connection has selected now (none:
  // the session must select again before its next command).
  std::function<void(std::optional<std::string> path)> setSelectedPath;
  // Asks the session's next pass for a full header sync.
  std::function<void()> requestFullSync;
  // The session's signed-in IMAP connection, for the Sent copy; may be null.
  imap::ImapClient* server = nullptr;

  // The secret to sign in with for the account and `password` (the
  // session's credentialForLogin: an access token for Microsoft accounts).
  std::function<std::string(const Account& account, const std::string& password)> credential;

  // The SMTP client's stage limits; tests shorten them.
  SmtpClient::StageLimits smtpLimits;
  // Runs right after a server accepted a message and the outbox recorded
  // it, before QUIT; tests throw from it to stop the sender there.
  std::function<void()> afterAccepted;
  // Runs right after a claimed message's bytes were recorded as handed
  // over, before they go to the server; tests stop the sender there.
  std::function<void()> afterHandOver;
  // Runs right after the Sent copy was appended, before the item leaves the
  // outbox; tests throw from it likewise.
  std::function<void()> afterCopiedToSent;
  // Runs right after a chunk's moves were marked as on their way, before the
  // MOVE goes out; tests stop the push there.
  std::function<void()> beforeMoveSent;
  // Runs right after the server moved a chunk (0) and after each of its
  // messages the store then confirmed (1, 2, ...); tests stop the push there.
  std::function<void(size_t confirmed)> afterMoveStep;
};

}  // namespace quillmere
