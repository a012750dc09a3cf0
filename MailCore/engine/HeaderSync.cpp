// Header sync: new mail above the highest stored UID, flag refresh with
// reconcile, UIDVALIDITY changes, and the backfill of older headers.

#include "engine/AccountSession.h"
#include "engine/FolderGone.h"
#include "engine/HeaderPipeline.h"
#include "engine/IncomingHeaderBuilder.h"
#include "platform/Log.h"
#include "store/StopRecovery.h"
#include "store/Store.h"

namespace quillmere {
namespace {

// The flag refresh reads the server's flags in groups of this many, each
// group's summaries dropped as soon as their flags are taken.
constexpr std::size_t kFlagGroup = 1000;

bool isSyncedRole(FolderRole role) { return role != FolderRole::other; }

bool isRetryable(const imap::ImapError& error) {
  using Kind = imap::ImapError::Kind;
  return error.kind() == Kind::selectFailed || error.kind() == Kind::fetchFailed || error.kind() == Kind::commandFailed;
}

// A message the client could read only in part is stored from its envelope
// and flags (no structure, so no attachments and no body to fetch); one
// without a readable envelope or UID is skipped. Either way it is logged
// and the rest of the window is stored.
bool isStorable(const imap::MessageSummary& summary, const std::string& path) {
  if (summary.unreadable.empty()) return true;
  bool storable = summary.uid && summary.envelope;
  std::string which = summary.uid ? "UID " + std::to_string(*summary.uid)
                                  : "sequence number " + std::to_string(summary.sequenceNumber);
  Log::sync().error("message %s in %s could not be read whole, %s: %s", which.c_str(), path.c_str(),
                    storable ? "stored without its structure" : "skipped", summary.unreadable.c_str());
  return storable;
}

// The headers made ready for the store here, so its write holds the
// database for the rows alone.
std::vector<PreparedHeader> headersOf(const std::vector<imap::MessageSummary>& summaries, const std::string& path,
                                      Date now, std::uint32_t aboveUID = 0) {
  std::vector<PreparedHeader> headers;
  headers.reserve(summaries.size());
  for (const auto& summary : summaries) {
    if (!summary.uid || *summary.uid <= aboveUID) continue;
    if (!isStorable(summary, path)) continue;
    if (auto header = makeIncomingHeader(summary, now)) headers.push_back(Store::prepareHeader(std::move(*header)));
  }
  return headers;
}

}  // namespace

void AccountSession::syncFolder(const FolderRecord& folder, imap::ImapClient& client) {
  try {
    try {
      syncHeaders(folder, client);
    } catch (const imap::ImapError& error) {
      if (!isRetryable(error)) throw;
      selectedPath_.reset();
      syncHeaders(folder, client);
    }
  } catch (const FolderGone&) {
    // Renamed or deleted by another client: the new folder list has taken it.
    return;
  }
  // A Drafts folder made anew by another client left the local drafts
  // without copies (the store queued them again): they go up in this pass.
  if (folder.role == FolderRole::drafts && !store_->dirtyDrafts(account().id).empty()) {
    std::lock_guard guard(lock_);
    changesWaiting_ = true;
  }
}

void AccountSession::syncHeaders(const FolderRecord& folder, imap::ImapClient& client) {
  selectedPath_.reset();
  auto selected = selectListed(folder.path, client);
  selectedPath_ = folder.path;
  const std::string accountID = account().id;

  store_->setUIDValidity(selected.uidValidity, folder.id);
  if (selected.messageCount < 1) {
    store_->deleteAllMessages(folder.id);
    return;
  }
  auto extent = store_->extent(folder.id);
  if (extent.count == 0) {
    // Walked afresh from the newest messages down.
    backfillCursor_.erase(folder.id);
    store_->setBackfillCursor(folder.id, std::nullopt);
    std::uint32_t window = folder.role == FolderRole::inbox ? kInboxFirstWindow : kFirstWindow;
    std::uint32_t lower = selected.messageCount > window ? selected.messageCount - window + 1 : 1;
    client.fetchBySequence(lower, selected.messageCount, headerFetchItems(), kBackfillGroup,
                           [&](std::vector<imap::MessageSummary> group) {
                             auto headers = headersOf(group, folder.path, timing_.now());
                             if (!headers.empty()) store_->insertPreparedHeaders(headers, accountID, folder.id);
                           });
    return;
  }
  bool noNewMail = selected.uidNext != 0 && extent.maxUID + 1 >= selected.uidNext;
  if (!noNewMail) {
    // A server answers "n:*" with its last message even when that one is
    // older, so only UIDs above the stored ones count. Stored group by
    // group: however much mail came, the answer is never held whole.
    client.fetchFromUID(extent.maxUID + 1, headerFetchItems(), kBackfillGroup,
                        [&](std::vector<imap::MessageSummary> group) {
                          auto headers = headersOf(group, folder.path, timing_.now(), extent.maxUID);
                          if (!headers.empty()) store_->insertPreparedHeaders(headers, accountID, folder.id);
                        });
  }
  // Taken group by group as the answer arrives: a large folder's answer
  // held whole as summaries cost tens of megabytes on every pass, for a few
  // bytes of flags per message.
  std::vector<ServerFlags> server;
  server.reserve(static_cast<size_t>(extent.count));
  client.fetchByUID(extent.minUID, extent.maxUID, imap::FetchItems::flagsOnly(), kFlagGroup,
                    [&](std::vector<imap::MessageSummary> group) {
                      for (const auto& summary : group) {
                        if (!summary.uid) continue;
                        server.push_back({*summary.uid, summary.hasFlag("\\Seen"), summary.hasFlag("\\Flagged"),
                                          summary.hasFlag("\\Answered")});
                      }
                    });
  UIDRange range{extent.minUID, extent.maxUID};
  store_->reconcile(folder.id, range, server);
  // Messages inside the stored range with no row (a move confirmed only in
  // part before the program stopped leaves such gaps): the new-mail fetch
  // above the highest stored UID would never bring them back. Fetched run
  // by run of consecutive UIDs.
  auto untracked = StopRecovery::untrackedUIDs(*store_, folder.id, range, server);
  for (size_t first = 0; first < untracked.size();) {
    size_t last = first;
    while (last + 1 < untracked.size() && untracked[last + 1] == untracked[last] + 1) ++last;
    auto summaries = client.fetchByUID(untracked[first], untracked[last], headerFetchItems());
    auto headers = headersOf(summaries, folder.path, timing_.now());
    if (!headers.empty()) store_->insertPreparedHeaders(headers, accountID, folder.id);
    first = last + 1;
  }
}

void AccountSession::backfill(imap::ImapClient& client) {
  auto extra = followed();
  const std::string accountID = account().id;
  for (const auto& folder : folders()) {
    if (!isSyncedRole(folder.role) && !extra.count(folder.path)) continue;
    if (!serverPaths_.count(folder.path)) continue;
    // A window's headers are made and stored group by group while the rest
    // of its answer is still read, so the server, the parsing of its answer,
    // the making of headers and the store work at once, and little is left
    // to do once the last answer is in. The groups' UIDs all lie at or above
    // the cursor, so the cursor below never depends on them; the count does,
    // and is read exactly near the limit.
    HeaderPipeline pipeline([path = folder.path, now = timing_.now()](
                                const std::vector<imap::MessageSummary>& summaries) { return headersOf(summaries, path, now); },
                            [this, accountID, folderID = folder.id](const std::vector<PreparedHeader>& headers) {
                              store_->insertPreparedHeaders(headers, accountID, folderID);
                            });
    for (int window = 0; window < kBackfillWindowsPerPass; ++window) {
      auto extent = store_->extent(folder.id);
      auto unfinished = static_cast<std::int64_t>(pipeline.unfinished());
      if (extent.count + unfinished > kLargestBackfilledCount) {
        pipeline.finish();
        unfinished = 0;
        extent = store_->extent(folder.id);
      }
      std::uint32_t cursor = extent.minUID;
      auto known = backfillCursor_.find(folder.id);
      if (known == backfillCursor_.end()) {
        // Where an earlier run of the program got to.
        if (auto stored = store_->backfillCursor(folder.id)) known = backfillCursor_.emplace(folder.id, *stored).first;
      }
      if (known != backfillCursor_.end()) cursor = std::min(known->second, extent.minUID);
      if (extent.count < 1 || extent.count + unfinished > kLargestBackfilledCount || cursor <= 1) break;
      select(folder.path, client);
      std::uint32_t lower = cursor > kBackfillWindow + 1 ? cursor - kBackfillWindow : 1;
      backfillCursor_[folder.id] = lower;
      // What the last window leaves to store after its last answer is what
      // the whole backfill waits for: smaller groups there.
      bool last = window + 1 == kBackfillWindowsPerPass || lower == 1;
      client.fetchByUID(lower, cursor - 1, headerFetchItems(), last ? kBackfillLastGroup : kBackfillGroup,
                        [&](std::vector<imap::MessageSummary> group) { pipeline.add(std::move(group)); });
      serviceWaitingWork(client);
      if (isCancelled()) break;
    }
    pipeline.finish();
    // Kept only once the windows below it are stored: a stop before that
    // must not skip their messages.
    if (auto known = backfillCursor_.find(folder.id); known != backfillCursor_.end()) {
      store_->setBackfillCursor(folder.id, known->second);
    }
    if (isCancelled()) return;
  }
}

}  // namespace quillmere
