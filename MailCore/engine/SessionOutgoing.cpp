#include "engine/SessionOutgoing.h"

#include "engine/AccountSession.h"
#include "engine/DraftUpload.h"
#include "engine/OutboxSender.h"
#include "engine/PushChanges.h"

namespace quillmere {

OutgoingContext SessionOutgoing::contextFor(AccountSession& session, imap::ImapClient* client) {
  OutgoingContext context;
  context.account = session.account();
  context.password = session.password();
  context.store = &session.store();
  context.isCancelled = [&session] { return session.isCancelled(); };
  context.select = [&session](const std::string& path, imap::ImapClient& on) { session.select(path, on); };
  context.ensureFolder = [&session](const FolderRecord& folder, imap::ImapClient& on) { session.ensureFolder(folder, on); };
  context.serverHasPath = [&session](const std::string& path) { return session.serverPaths().count(path) > 0; };
  context.setSelectedPath = [&session](std::optional<std::string> path) { session.setSelectedPath(std::move(path)); };
  context.requestFullSync = [&session] { session.requestFullSync(); };
  context.credential = [](const Account& account, const std::string& password) {
    return credentialForLogin(account, password);
  };
  context.server = client;
  return context;
}

void SessionOutgoing::pushPendingChanges(AccountSession& session, imap::ImapClient& client) {
  auto context = contextFor(session, &client);
  quillmere::pushPendingChanges(context, client);
}

void SessionOutgoing::sendOutbox(AccountSession& session) {
  auto context = contextFor(session, session.connectedClient());
  OutboxSender::sendOutbox(context);
}

void SessionOutgoing::uploadDrafts(AccountSession& session, imap::ImapClient& client) {
  auto context = contextFor(session, &client);
  DraftUpload::uploadDrafts(context, client);
}

}  // namespace quillmere
