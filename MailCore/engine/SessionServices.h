#pragma once
#include <string>

#include "model/Account.h"

namespace quillmere {

class AccountSession;
namespace imap {
class ImapClient;
}

// The outgoing half of a session's pass: pushing queued local changes,
// sending due outbox items and uploading drafts. The session calls each
// once per pass and again whenever a wake-up announced changes; each runs on
// the session's loop thread, may use the session's selection and folder
// operations on the given signed-in client, and may throw (the pass then
// fails like any other).
class OutgoingWork {
 public:
  virtual ~OutgoingWork() = default;
  virtual void pushPendingChanges(AccountSession& session, imap::ImapClient& client) = 0;
  virtual void sendOutbox(AccountSession& session) = 0;
  virtual void uploadDrafts(AccountSession& session, imap::ImapClient& client) = 0;
};

// Does nothing; the default until the outgoing half is attached.
class NoOutgoingWork final : public OutgoingWork {
 public:
  void pushPendingChanges(AccountSession&, imap::ImapClient&) override {}
  void sendOutbox(AccountSession&) override {}
  void uploadDrafts(AccountSession&, imap::ImapClient&) override {}
};

// The secret to sign in with: for Microsoft accounts a current access token
// from MicrosoftTokens::shared() (a network failure becomes
// ConnectFailure::unreachable naming the sign-in host, any other failure
// ConnectFailure::rejected); for every other account the password. Blocks
// while a token refresh runs.
std::string credentialForLogin(const Account& account, const std::string& password);

}  // namespace quillmere
