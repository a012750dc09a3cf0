#include "engine/DraftUpload.h"

#include "engine/OutgoingEmail.h"
#include "engine/RoleFolder.h"
#include "net/imap/ImapClient.h"
#include "net/imap/ImapError.h"
#include "net/smtp/MessageBuilder.h"
#include "store/StopRecovery.h"
#include "store/Store.h"

namespace quillmere::DraftUpload {
namespace {

FolderRecord draftsFolder(Store& store, const std::string& accountID) {
  auto folder = folderWithRole(store, accountID, FolderRole::drafts, "Drafts");
  if (!folder) throw Error("the Drafts folder could not be recorded");
  return *folder;
}

}  // namespace

void deleteServerCopy(OutgoingContext& context, imap::ImapClient& client, std::uint32_t uid,
                      std::optional<std::uint32_t> uidValidity, const FolderRecord& folder) {
  auto selected = client.select(folder.path);
  context.setSelectedPath(folder.path);
  std::int64_t expected = uidValidity ? *uidValidity : folder.uidValidity;
  // Another UIDVALIDITY: the folder was made anew and that UID is no longer
  // ours, while the copy went with the old folder.
  if (expected != 0 && selected.uidValidity != 0 && expected != selected.uidValidity) return;
  imap::UIDSet one({uid});
  client.storeFlags({"\\Deleted"}, one, imap::StoreMode::add);
  client.expunge(one);
}

namespace {

// Removes every copy of the draft in the folder but `keep`: all the copies
// share the draft's Message-ID, so earlier saves and a copy whose append a
// stop kept from being recorded go alike. False when the server refused the
// search (nothing removed).
bool deleteOtherCopies(OutgoingContext& context, imap::ImapClient& client, const FolderRecord& folder,
                       const std::string& messageID, std::optional<std::uint32_t> keep) {
  context.select(folder.path, client);
  std::vector<std::uint32_t> found;
  try {
    found = client.searchHeader("Message-ID", messageID);
  } catch (const imap::ImapError& error) {
    if (error.kind() != imap::ImapError::Kind::commandFailed) throw;
    return false;
  }
  std::erase_if(found, [&](std::uint32_t uid) { return keep && uid == *keep; });
  if (found.empty()) return true;
  imap::UIDSet copies(found);
  client.storeFlags({"\\Deleted"}, copies, imap::StoreMode::add);
  client.expunge(copies);
  return true;
}

// The Message-ID the draft's copies go under: the draft's own when it has a
// readable one, else one made for it; recorded before the append. Absent
// when the draft is gone.
std::optional<std::string> uploadMessageID(OutgoingContext& context, const LocalDraft& draft) {
  if (draft.uploadMessageID) return draft.uploadMessageID;
  const auto& own = draft.message.messageID;
  std::string candidate = own && MessageBuilder::isValidMessageID(*own)
                              ? *own
                              : MessageBuilder::newMessageID(context.account.address);
  return StopRecovery::draftUploadMessageID(*context.store, draft.id, candidate);
}

void removeDeleted(OutgoingContext& context, imap::ImapClient& client, const FolderRecord& folder,
                   const LocalDraft& draft) {
  if (draft.serverUID) deleteServerCopy(context, client, *draft.serverUID, draft.serverUIDValidity, folder);
  if (draft.uploadMessageID) deleteOtherCopies(context, client, folder, *draft.uploadMessageID, std::nullopt);
  context.store->removeDraft(draft.id);
}

}  // namespace

void uploadDrafts(OutgoingContext& context, imap::ImapClient& client) {
  Store& store = *context.store;
  auto drafts = store.dirtyDrafts(context.account.id);
  if (drafts.empty()) return;
  FolderRecord folder = draftsFolder(store, context.account.id);
  context.ensureFolder(folder, client);

  for (const auto& draft : drafts) {
    if (draft.isDeleted) {
      removeDeleted(context, client, folder, draft);
      continue;
    }
    // Copies other than the one recorded can be on the server only when a
    // Message-ID was recorded before: a stop may have come after an append.
    const bool mayHaveCopies = draft.serverUID || draft.uploadMessageID;
    auto messageID = uploadMessageID(context, draft);
    if (!messageID) continue;  // deleted meanwhile, and never appended
    OutgoingMessage message = draft.message;
    message.messageID = *messageID;
    Email email = makeEmail(message, context.account);
    email.date = context.now();
    auto appended = client.appendReporting(folder.path, MessageBuilder::build(email), {"\\Draft", "\\Seen"}, std::nullopt);
    context.setSelectedPath(std::nullopt);
    std::optional<std::uint32_t> uid;
    std::optional<std::uint32_t> validity;
    if (!appended.uids.empty()) {
      uid = appended.uids.front();
      if (appended.uidValidity != 0) validity = appended.uidValidity;
    }
    if (mayHaveCopies) {
      try {
        // Without the new copy's UID it cannot be told from the others by
        // its Message-ID: only the recorded copy goes then.
        bool swept = uid && deleteOtherCopies(context, client, folder, *messageID, uid);
        if (!swept && draft.serverUID) {
          deleteServerCopy(context, client, *draft.serverUID, draft.serverUIDValidity, folder);
        }
      } catch (...) {
        // The new copy is recorded all the same; an old one may linger.
      }
    }
    store.markDraftUploaded(draft.id, uid, draft.revision, validity);
    if (uid && !StopRecovery::hasLiveDraft(store, draft.id)) {
      // Deleted during the upload (sent, or discarded) before the store
      // knew of this copy: nothing would ever remove it.
      try {
        deleteServerCopy(context, client, *uid, validity, folder);
        store.removeDraft(draft.id);
      } catch (...) {
        // Left for the next step, which removes the deleted draft's copies.
      }
    }
    context.requestFullSync();
  }
}

}  // namespace quillmere::DraftUpload
