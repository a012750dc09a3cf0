#include "engine/DraftUpload.h"

#include "engine/OutgoingEmail.h"
#include "engine/RoleFolder.h"
#include "net/imap/ImapClient.h"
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

void uploadDrafts(OutgoingContext& context, imap::ImapClient& client) {
  Store& store = *context.store;
  auto drafts = store.dirtyDrafts(context.account.id);
  if (drafts.empty()) return;
  FolderRecord folder = draftsFolder(store, context.account.id);
  context.ensureFolder(folder, client);

  for (const auto& draft : drafts) {
    if (draft.isDeleted) {
      if (draft.serverUID) deleteServerCopy(context, client, *draft.serverUID, draft.serverUIDValidity, folder);
      store.removeDraft(draft.id);
      continue;
    }
    Email email = makeEmail(draft.message, context.account);
    email.date = context.now();
    auto appended = client.appendReporting(folder.path, MessageBuilder::build(email), {"\\Draft", "\\Seen"}, std::nullopt);
    context.setSelectedPath(std::nullopt);
    if (draft.serverUID) {
      try {
        deleteServerCopy(context, client, *draft.serverUID, draft.serverUIDValidity, folder);
      } catch (...) {
        // The new copy is recorded all the same; the old one may linger.
      }
    }
    std::optional<std::uint32_t> uid;
    std::optional<std::uint32_t> validity;
    if (!appended.uids.empty()) {
      uid = appended.uids.front();
      if (appended.uidValidity != 0) validity = appended.uidValidity;
    }
    store.markDraftUploaded(draft.id, uid, draft.revision, validity);
    if (uid && !StopRecovery::hasDraft(store, draft.id)) {
      // Deleted during the upload (sent, or discarded) before the store
      // knew of this copy: nothing would ever remove it.
      try {
        deleteServerCopy(context, client, *uid, validity, folder);
      } catch (...) {
        // Left behind on the server, as a stray copy.
      }
    }
    context.requestFullSync();
  }
}

}  // namespace quillmere::DraftUpload
