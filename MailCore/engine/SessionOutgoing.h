#pragma once
#include "engine/OutgoingContext.h"
#include "engine/SessionServices.h"

namespace quillmere {

// The outgoing half of an account session's pass, over the session's own
// selection and folder bookkeeping: pushing queued changes, sending the
// outbox and uploading drafts, in that order (the session calls them).
// Stateless; one instance may serve every session.
class SessionOutgoing final : public OutgoingWork {
 public:
  void pushPendingChanges(AccountSession& session, imap::ImapClient& client) override;
  void sendOutbox(AccountSession& session) override;
  void uploadDrafts(AccountSession& session, imap::ImapClient& client) override;

  // The context the steps see for this session; `client` is the session's
  // signed-in connection (null when it has none).
  static OutgoingContext contextFor(AccountSession& session, imap::ImapClient* client);
};

}  // namespace quillmere
