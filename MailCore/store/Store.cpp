#include "store/Store.h"

#include "platform/PrivateFiles.h"
#include "store/KeptRead.h"
#include "store/LiveCaches.h"
#include "store/Schema.h"
#include "store/SharedReads.h"

namespace quillmere {

Store::Store(const std::optional<std::filesystem::path>& url)
    : sharedReads_(std::make_shared<SharedReads>()), people_(std::make_shared<KeptRead<std::shared_ptr<const std::set<std::string>>>>()) {
  if (url) {
    if (url->has_parent_path()) PrivateFiles::createFolder(url->parent_path());
    writer_ = sql::Database::openFile(*url);
  } else {
    writer_ = sql::Database::openInMemory();
  }
  mailDatabaseMigrator().migrate(*writer_);
  live_ = LiveCaches::attach(*writer_);
}

Store::Store(ReadOnly, const std::filesystem::path& readOnlyURL) {
  writer_ = sql::Database::openReadOnly(readOnlyURL);
}

std::vector<std::string> Store::migrationIdentifiers() {
  return {"v1", "v3-drafts", "v4-spotlight", "v5-sender-index", "v2-automated",
          "v6-speed-indexes", "v7-followups-pins-rules", "v8-outbox-claim",
          "v9-draft-uid-validity", "v10-unread-covering", "v11-missing-body",
          "v12-outbox-accepted", "v13-op-message-starred", "v14-message-list-sender",
          "v15-search-prefixes", "v16-outbox-sending-id", "v17-folder-date-covering",
          "v18-unindexed", "v19-text-index-over-rows", "v20-draft-upload-id",
          "v21-outbox-handed-over", "v22-folder-backfill-cursor",
          "v23-op-in-flight", "v24-folder-delimiter", "v25-op-move-copy"};
}

}  // namespace quillmere
