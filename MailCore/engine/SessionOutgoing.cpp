/*
 * Connects an account session to the steps that push changes, send the outbox and upload drafts.
 * Each entry point builds a fresh context and hands it to its step. The context carries the
 * account, password and store, plus callbacks that lead back to the session's loop for selection
 * and folder work. It must not outlive the session, which it refers to without owning.
 */
#include "engine/SessionOutgoing.h"

#include "engine/AccountSession.h"
#include "engine/DraftUpload.h"
#include "engine/OutboxSender.h"
#include "engine/PushChanges.h"

namespace quillmere {

OutgoingContext SessionOutgoing::contextFor(AccountSession& session, imap::ImapClient* client) {
  OutgoingContext context;
  auto loop = session.onLoop();
  context.account = session.account();
  context.password = loop.password();
  context.store = &loop.store();
  context.isCancelled = [&session] { return session.isCancelled(); };
  // The callbacks each keep their own copy of the loop handle; `mutable` lets them call its
  // non-const operations.
  context.select = [loop](const std::string& path, imap::ImapClient& on) mutable { loop.select(path, on); };
  context.ensureFolder = [loop](FolderRecord& folder, imap::ImapClient& on) mutable { loop.ensureFolder(folder, on); };
  context.serverHasPath = [loop](const std::string& path) { return loop.serverPaths().count(path) > 0; };
  context.refreshFolders = [loop](imap::ImapClient& on) mutable { loop.refreshFolders(on); };
  context.setSelectedPath = [loop](std::optional<std::string> path) mutable { loop.setSelectedPath(std::move(path)); };
  context.requestFullSync = [loop]() mutable { loop.requestFullSync(); };
  // Deferred until a step asks, because obtaining a credential can block on a token refresh or
  // throw.
  context.credential = [](const Account& account, const std::string& password) {
    return credentialForLogin(account, password);
  };
  context.server = client;
  return context;
}

void SessionOutgoing::pushPendingChanges(AccountSession& session, imap::ImapClient& client) {
  auto context = contextFor(session, &client);
  // The qualification is needed: the plain name would find this member function, which hides the
  // free one.
  quillmere::pushPendingChanges(context, client);
}

void SessionOutgoing::sendOutbox(AccountSession& session) {
  auto context = contextFor(session, session.onLoop().connectedClient());
  OutboxSender::sendOutbox(context);
}

void SessionOutgoing::uploadDrafts(AccountSession& session, imap::ImapClient& client) {
  auto context = contextFor(session, &client);
  DraftUpload::uploadDrafts(context, client);
}

}  // namespace quillmere
