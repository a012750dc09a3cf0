#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/Date.h"
#include "model/FolderRole.h"
#include "store/FetchedBody.h"
#include "store/FolderRecord.h"
#include "store/FollowUp.h"
#include "store/IndexFeedItems.h"
#include "store/LocalDraft.h"
#include "store/OutboxItem.h"
#include "store/PendingOp.h"
#include "model/Account.h"
#include "store/IncomingHeader.h"
#include "store/MessageLocation.h"
#include "store/RuleCandidate.h"
#include "store/Subscription.h"
#include "model/MessageDetail.h"
#include "model/ThreadSummary.h"
#include "store/MailboxCounts.h"
#include "store/ThreadQuery.h"
#include "platform/Stream.h"
#include "store/StoreSnapshot.h"
#include "store/sql/Database.h"

namespace quillmere {

// The mail database. One per process and mode, shared by reference
// (std::shared_ptr). Every method is synchronous, runs as exactly one read
// or one write transaction on writer(), and throws the database layer's
// error; a failed write changes nothing. Any thread.
class Store {
 public:
  struct ReadOnly {};

  // With a path: creates the parent folders, opens the file (one writer,
  // concurrent readers) and runs the migrations. The folder is the user's
  // alone (0700) and the database files too (0600), also when they were
  // made under a looser umask before. Without one: a new, empty
  // in-memory database with the full schema. Throws the folder, open or
  // first failing migration's error.
  explicit Store(const std::optional<std::filesystem::path>& url);
  // Opens an existing file read-only: creates nothing and runs no
  // migration; every write throws.
  Store(ReadOnly, const std::filesystem::path& readOnlyURL);

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  sql::Database& writer() const { return *writer_; }

  // The migrations in the order they are registered and run.
  static std::vector<std::string> migrationIdentifiers();

  // ---- Change queue ------------------------------------------------------
  // Local changes show at once (message rows are written) and, where the
  // server must learn of them, queue one op row in the same transaction.
  // Missing message rows are skipped; nothing here fails for a missing row.

  struct MovedMessage {
    std::int64_t rowID = 0;
    // The effective folder before the move (possibly an earlier pending one).
    std::int64_t previousFolderID = 0;
    bool operator==(const MovedMessage&) const = default;
  };

  // Sets the flag on each row whose value differs and queues one "flags" op
  // per changed row. An empty list opens no transaction.
  void setSeen(bool seen, const std::vector<std::int64_t>& messageRowIDs);
  void setFlagged(bool flagged, const std::vector<std::int64_t>& messageRowIDs);
  void setAnswered(std::int64_t messageRowID);
  // Moves each message to its own account's folder of the role (creating a
  // folder row with the role's default path when the account has none), or
  // to one folder. Rows already shown there are left out of the result. A
  // newer move replaces an older pending one; a move back to the server
  // folder cancels it without queueing anything. A queued move ends a snooze.
  std::vector<MovedMessage> move(const std::vector<std::int64_t>& messageRowIDs, FolderRole to);
  std::vector<MovedMessage> move(const std::vector<std::int64_t>& messageRowIDs, std::int64_t toFolderID);
  // The rows a command on a conversation takes: those shown in the folder
  // when one is given and it shows any, else those shown in folders of the
  // role when one is given and any are, else all of them.
  struct ConversationRows {
    std::string accountID;
    std::string threadKey;
    std::optional<std::int64_t> folderID;
    std::optional<FolderRole> role;
    // Off: only the rows in the folder or the role, none when neither shows
    // any (the inbox rows of a conversation, and nothing else).
    bool orAllRows = true;
  };
  // The same moves of those rows, chosen in the move's own transaction: no
  // separate read first, and no change can slip in between.
  std::vector<MovedMessage> move(const ConversationRows& rows, FolderRole to);
  std::vector<MovedMessage> move(const ConversationRows& rows, std::int64_t toFolderID);
  // A batch of moves, one group per conversation (or per sender): the
  // rows of a conversation chosen as above, or rows given by id; and where
  // they go, a folder of the role or one folder.
  using MoveGroup = std::variant<ConversationRows, std::vector<std::int64_t>>;
  using MoveTarget = std::variant<FolderRole, std::int64_t>;
  // What a batch did to one group: the rows it moved (none when they were
  // already there), or, when its write failed, the reason and no change.
  struct GroupMove {
    std::vector<MovedMessage> moved;
    std::optional<std::string> failure;
  };
  // Moves every group in one write. When that write fails, each group is
  // tried again in a write of its own, so that one group the database
  // refuses leaves the others moved. One result per group, in order; never
  // throws.
  std::vector<GroupMove> moveGroups(const std::vector<MoveGroup>& groups, const MoveTarget& to);
  // The undo of a move: moves one message without comparing with where it is
  // shown now. Takes exactly a 64-bit row id, so that move({id}, folder)
  // always means the list form.
  template <std::same_as<std::int64_t> RowID>
  void move(RowID messageRowID, std::int64_t toFolderID) {
    moveOne(messageRowID, toFolderID);
  }
  // The undo of a move's result: every entry's message goes back to its
  // previous folder as the single-row form above moves it, in order, in one
  // write. Never throws: when that write fails, each entry is tried again in
  // a write of its own, and the entries that still fail are skipped.
  void moveBack(const std::vector<MovedMessage>& record);
  // Sets or (with no time) clears the snooze; never reaches the server.
  void snooze(const std::vector<std::int64_t>& messageRowIDs, std::optional<Date> until);
  // The earliest snooze end strictly after the time.
  std::optional<Date> nextSnoozeWake(Date after);
  // A conversation's message rows, limited to those whose effective folder
  // has the role, or is the folder, when one is given. Unordered.
  std::vector<std::int64_t> messageRowIDs(const std::string& accountID, const std::string& threadKey,
                                          std::optional<FolderRole> role);
  std::vector<std::int64_t> messageRowIDs(const std::string& accountID, const std::string& threadKey,
                                          std::int64_t folderID);
  // The rows a command on the conversation takes (see ConversationRows).
  std::vector<std::int64_t> messageRowIDs(const ConversationRows& rows);

  // Engine side. An op is handed out while it has failed fewer than
  // kMaxOpAttempts times; after that it stays in the table, no longer shields
  // its message from the server's state, and a given-up move no longer shows
  // the message in its target folder.
  static constexpr int kMaxOpAttempts = 5;
  // The account's live ops, ascending id; rows of an unknown kind are left
  // out (and left in the table).
  std::vector<PendingOp> pendingOps(const std::string& accountID);
  void completeOps(const std::vector<std::int64_t>& ids);
  void completeOp(std::int64_t id);
  // Counts a failed attempt. A failed move is no longer on its way, and the
  // folder the user chose while it was (an Undo included) replaces it.
  void failOp(std::int64_t id);
  // Marks the move ops as handed to the server, in one write, with the
  // target's UIDNEXT read just before (none when the server did not say),
  // and returns those still queued: the user may have cancelled or replaced
  // some since the batch was read, and only the returned ones may be sent.
  // A move made while one is on its way keeps that op and waits in the
  // message's pending folder until the move is settled.
  std::vector<std::int64_t> startMoves(const std::vector<std::int64_t>& opIDs,
                                       std::optional<std::uint32_t> targetUIDNext = std::nullopt);
  // The server did not carry out a move that was on its way (its message is
  // still in the source folder): like failOp, without counting an attempt.
  void moveNotMade(std::int64_t opID);
  // Confirms a server move: the row takes the target folder and the copy's
  // UID, or is deleted when the copy is already stored. When the user moved
  // the message again while the move was on its way, the move to that folder
  // is queued in the same write.
  void completeMove(std::int64_t opID, std::int64_t messageRowID, std::int64_t targetFolderID,
                    std::uint32_t newUID);
  // The server carried out the move but its copy in the target cannot be
  // told apart: the row stays with the user's last choice and its op stays
  // on its way (never sent again, never given up) until a header sync of
  // the target stores the copy and joinMovedCopies joins the two.
  void awaitMovedCopy(std::int64_t opID);
  // joinMovedCopies (store/MovedCopies.h) in a write of its own.
  int joinMovedCopies(std::int64_t folderID);
  // One folder row; an unknown role text reads as other.
  std::optional<FolderRecord> folder(std::int64_t id);

 private:
  void moveOne(std::int64_t messageRowID, std::int64_t toFolderID);

 public:
  // ---- end Change queue --------------------------------------------------

  // ---- Follow-ups --------------------------------------------------------
  // Reminders on sent messages, keyed by account and Message-ID.

  using FollowUp = quillmere::FollowUp;
  // Stores the reminder, or moves an existing one to the new time and makes
  // it pending again (its creation time stays).
  void setFollowUp(const std::string& accountID, const std::string& messageID, Date remindAt);
  void removeFollowUp(const std::string& accountID, const std::string& messageID);
  // Removes the reminders of every stored message of the conversation.
  void removeFollowUps(const std::string& accountID, const std::string& threadKey);
  void markFollowUpNotified(const std::string& accountID, const std::string& messageID);
  // Every reminder, notified or not, ascending remindAt.
  std::vector<FollowUp> followUps();
  // ---- end Follow-ups ----------------------------------------------------

  // ---- Outbox ------------------------------------------------------------
  // Messages waiting to be sent. A sender owns an item only through a
  // successful claimOutgoing (one conditional update); while claimed, the
  // application can neither take it back nor clear its error. A payload that
  // no longer decodes is skipped by lists and never stops a claim or removal.

  using OutboxItem = quillmere::OutboxItem;
  // Claims after which a failed send is no longer rescheduled.
  static constexpr int maxSendAttempts = 5;

  // The new item's id; it starts due at sendAt, with no error and no claim.
  // With sentDraftID, that draft is deleted (as deleteDraft does) in the
  // same transaction: a stop can never leave the message both queued and a
  // draft.
  std::int64_t enqueueOutgoing(const OutgoingMessage& message, Date sendAt,
                               std::optional<std::int64_t> sentDraftID = std::nullopt);
  // Deletes a waiting, due or failed item and gives its message; absent when
  // the item is gone or being sent (nothing deleted), or when its payload
  // does not decode (deleted all the same).
  std::optional<OutgoingMessage> removeOutgoing(std::int64_t id);
  // A non-empty text fails the item (releasing a claim); the empty text is
  // the user's retry: clears the error and the attempts unless claimed.
  void setOutgoingError(std::int64_t id, const std::string& error);
  // Every account's items, ascending sendAt; accepted ones are left out (their
  // message went out).
  std::vector<OutboxItem> outbox();
  // Turns claims older than the age into failed items (the program stopped
  // mid-send, so the store cannot know whether the message went out).
  // Returns how many were released.
  int releaseStaleClaims(double olderThan, Date now);
  // Claims a due item (no claim, no error, sendAt <= now) and counts an
  // attempt. Absent when the claim did not succeed, or when the claimed
  // payload does not decode (the claim then stays for the stale release).
  std::optional<OutgoingMessage> claimOutgoing(std::int64_t id, Date now);
  void completeOutgoing(std::int64_t id);
  // Records that the server accepted the claimed item's message (`bytes`, as
  // sent). From then on the item keeps its claim, is never claimed, released
  // or failed again, and is not listed, until completeOutgoing removes it.
  void acceptOutgoing(std::int64_t id, const std::string& bytes);
  // The account's accepted items, oldest first: sent, but their Sent copy
  // and \Answered may not be done.
  std::vector<AcceptedOutgoing> acceptedOutgoing(const std::string& accountID);
  // With a retry time and fewer than maxSendAttempts claims the item waits
  // again until then; otherwise it fails with the text.
  void failOutgoing(std::int64_t id, const std::string& error, std::optional<Date> retryAt);
  // ---- end Outbox --------------------------------------------------------

  // ---- Drafts ------------------------------------------------------------
  // Local drafts with a revision counter: every save raises it, and an upload
  // records the revision it carried, so a save made during an upload keeps
  // the draft dirty (revision > uploaded revision).

  using LocalDraft = quillmere::LocalDraft;
  // Updates the live draft with that id, or (no id, or the id names no live
  // draft) inserts a new one. Returns the id to keep using.
  std::int64_t saveDraft(std::optional<std::int64_t> id, const OutgoingMessage& message);
  // Deletes a draft the server has no copy of; marks one that it has as
  // deleted (and dirty) so the uploader removes the server copy first.
  void deleteDraft(std::int64_t id);
  // The live draft uploaded as this message of a drafts folder; absent when
  // there is none or its payload does not decode.
  std::optional<LocalDraft> localDraft(std::int64_t forMessageRowID);
  // The account's drafts changed since their last upload (deleted ones
  // included), ascending id; undecodable rows are skipped and kept.
  std::vector<LocalDraft> dirtyDrafts(const std::string& accountID);
  // revision is the one the uploader read, not the current one; uidValidity
  // the Drafts folder's at the upload (absent when the server did not say).
  // Moving a draft to another account (saveDraft) leaves a deleted row
  // behind in the old account for its server copy.
  void markDraftUploaded(std::int64_t id, std::optional<std::uint32_t> serverUID, std::int64_t revision,
                         std::optional<std::uint32_t> uidValidity = std::nullopt);
  void removeDraft(std::int64_t id);
  // ---- end Drafts --------------------------------------------------------

  // ---- Subscriptions -----------------------------------------------------
  // Mailing-list senders: messages with a List-Unsubscribe value whose
  // effective folder is an inbox, the archive or a user folder.

  using Subscription = quillmere::Subscription;
  // One entry per account and sender, most messages first.
  std::vector<Subscription> subscriptions();
  // The sender's messages (list mail or not) whose effective folder is an
  // inbox; the address is compared exactly as stored.
  std::vector<std::int64_t> inboxMessageRowIDs(const std::string& accountID, const std::string& from);
  // ---- end Subscriptions -------------------------------------------------

  // ---- Index feed --------------------------------------------------------
  // What the application polls after each change: messages for the system
  // search index, new unread inbox mail above a watermark, and whether a
  // conversation waits for someone else's reply.

  using Indexable = quillmere::Indexable;
  using NewMail = quillmere::NewMail;
  // Not yet indexed messages whose body was fetched (or is unavailable),
  // outside trash and junk by their server folder; newest first.
  std::vector<Indexable> messagesToIndex(int limit);
  void markIndexed(const std::vector<std::int64_t>& rowIDs);
  // Offers every message again (indexing was switched off and on).
  void resetIndexed();
  // 0 when there is no message.
  std::int64_t largestMessageID();
  // Unread mail shown in an inbox with a row id above afterID, dated no
  // earlier than since, not from an account's own address (exact match);
  // the 50 lowest row ids.
  std::vector<NewMail> newInboxMail(std::int64_t afterID, Date since);
  // True when the conversation's newest message outside trash, junk and
  // drafts came from one of the user's own addresses or aliases.
  bool isAwaitingReply(const std::string& accountID, const std::string& threadKey);
  // ---- end Index feed ----------------------------------------------------

  // ---- Rules -------------------------------------------------------------
  // The inbox rules (stored whole, in order), the inbox messages they can be
  // applied to, and samples of the user's own writing.

  using RuleCandidate = quillmere::RuleCandidate;
  // In stored order; a payload that no longer decodes is left out (and
  // removed by the next saveRules).
  std::vector<MailRule> rules();
  // Replaces the stored list. Two rules with one id throw and keep the
  // previous list.
  void saveRules(const std::vector<MailRule>& rules);
  // Up to limit newest messages of each inbox folder (server copy there, no
  // pending move), folder after folder.
  std::vector<RuleCandidate> inboxRuleCandidates(int limit);
  // Up to limit samples of the user's own text from the account's 25 newest
  // sent plain-text bodies, newest first.
  std::vector<std::string> writingSamples(const std::string& accountID, int limit);
  // The conversation of a stored message with that Message-ID.
  std::optional<std::string> threadKey(const std::string& accountID, const std::string& messageID);
  // ---- end Rules ---------------------------------------------------------

  // ---- Accounts and folders ----------------------------------------------
  using FolderExtent = quillmere::FolderExtent;

  // Inserts the account, or updates every column but id and sortOrder: a new
  // account goes after all others, an edited one keeps its place.
  void saveAccount(const Account& account);
  // Every account in account order.
  std::vector<Account> accounts();
  // Removes the account with its messages, folders, thread ids and outbox;
  // its drafts, follow-ups and pins stay.
  void deleteAccount(const std::string& id);
  // Upserts the server's folders by path (a known folder keeps its id and
  // UIDVALIDITY and takes the new role; folders not listed are kept) and
  // returns the account's folders ordered by id.
  std::vector<FolderRecord> saveFolders(const std::string& accountID,
                                        const std::vector<std::pair<std::string, FolderRole>>& folders);
  // One selectable mailbox of a listing.
  struct ListedFolder {
    std::string path;
    FolderRole role = FolderRole::other;
    std::string delimiter;  // empty: the server gave none
  };
  struct SavedListing {
    std::vector<FolderRecord> folders;  // the account's folders after the save, by id
    // Folders gone from the server that queued moves were taking messages
    // into: those moves were given up and the messages show where they were.
    std::vector<FolderRecord> abandonedMoveTargets;
  };
  // Saves a complete listing of the account's selectable mailboxes: upserts
  // them as saveFolders does, with their delimiters, then drops each stored
  // user folder the server no longer lists, with its messages. A message
  // whose queued change is still on its way stays (and keeps its folder)
  // until the push has settled it; moves into a dropped folder are given up.
  // A role folder (Drafts, Archive, ...) the server no longer lists stays,
  // emptied and with UIDVALIDITY 0, to be made again when needed; a gone
  // Drafts folder took the drafts' copies with it, so every live draft is
  // uploaded again. A listing that is not complete (isCompleteListing)
  // drops and empties nothing.
  SavedListing saveListing(const std::string& accountID, const std::vector<ListedFolder>& listed);
  // Whether a listing can be taken for all of the server's folders: every
  // server lists its INBOX, so one without it was cut short (or the server
  // is broken). What the server no longer has is judged only by a complete
  // listing.
  static bool isCompleteListing(const std::vector<ListedFolder>& listed);
  std::vector<FolderRecord> folders(const std::string& accountID);
  // The folders the user made, over all accounts, by account and path.
  std::vector<FolderRecord> userFolders();
  // userFolders() as it changes: computed at once, then after every commit
  // through this store that wrote the folder table, delivered when it
  // differs from the last. A folder another client renamed or deleted
  // changes no snapshot when none of its mail is listed: this is how its
  // leaving is seen. Each computation is one read on the stream's own thread.
  Stream<std::vector<FolderRecord>> observeUserFolders();
  // Renames the folder and its subtree (paths as the server spells them);
  // ids do not change. Throws, changing nothing, when a new path is taken.
  void renameFolder(const std::string& accountID, const std::string& from, const std::string& to,
                    const std::string& delimiter);
  // Removes the folder, its subtree (at its delimiter; either separator when
  // it is unknown), their messages and those messages' queued changes.
  void removeFolder(const std::string& accountID, const std::string& path);
  // Stores a new UIDVALIDITY; a change from a known value first drops every
  // message of the folder, and of a Drafts folder also marks every live
  // draft of the account for upload again (its copy went with the old folder).
  void setUIDValidity(std::int64_t uidValidity, std::int64_t folderID);
  // Drops the folder's messages except those with queued changes.
  void deleteAllMessages(std::int64_t folderID);
  // The stored server copies of the folder; zeros for an unknown folder.
  FolderExtent extent(std::int64_t folderID);
  // The lowest UID the folder's backfill has asked for so far, kept across
  // restarts; absent before its first window, for an unknown folder, and
  // after a UIDVALIDITY change emptied the folder.
  std::optional<std::uint32_t> backfillCursor(std::int64_t folderID);
  void setBackfillCursor(std::int64_t folderID, std::optional<std::uint32_t> uid);

  // ---- Ingest ------------------------------------------------------------
  // Stores the headers the folder does not hold yet (by UID), each threaded
  // by the first of its References, In-Reply-To and own Message-ID that the
  // account already knows, and indexed for search. Returns how many rows were
  // added. One write for the whole list: a failing statement stores nothing.
  int insertHeaders(const std::vector<IncomingHeader>& headers, const std::string& accountID, std::int64_t folderID);
  // The text work of inserting a header, on any thread: its JSON columns and
  // its text index columns.
  static PreparedHeader prepareHeader(IncomingHeader header);
  // insertHeaders of headers prepared beforehand.
  int insertPreparedHeaders(const std::vector<PreparedHeader>& headers, const std::string& accountID,
                            std::int64_t folderID);

  // ---- Bodies, locations and reconcile -----------------------------------
  using ServerFlags = quillmere::ServerFlags;

  // The server copy of a message; absent for an unknown row or folder.
  std::optional<MessageLocation> location(std::int64_t messageRowID);
  // Many at once (in statements of at most 500 ids); unknown ids are absent.
  std::map<std::int64_t, MessageLocation> locations(const std::vector<std::int64_t>& messageRowIDs);
  // What tells the messages' copies apart, and where the user last put
  // them; unknown ids are absent.
  std::map<std::int64_t, MessageIdentity> identities(const std::vector<std::int64_t>& messageRowIDs);
  // The newest messages whose body was never fetched nor given up, leaving
  // out messages with a pending move.
  std::vector<MessageLocation> messagesMissingBody(const std::string& accountID, int limit);
  // Stores a fetched body, its snippet and its full-text body (plain text
  // made from the HTML when the text is empty). Saving again replaces them.
  void saveBody(std::int64_t messageRowID, const std::string& text, const std::string& html);
  // The server has no body for the message: it is not offered again.
  void markBodyUnavailable(std::int64_t messageRowID);
  // saveBody for each of `bodies` and markBodyUnavailable for each of
  // `unavailable`, in one write: a prefetch batch costs one commit.
  void saveBodies(const std::vector<FetchedBody>& bodies, const std::vector<std::int64_t>& unavailable = {});
  // The text work of saving a body, on any thread: its plain text's snippet
  // and full text.
  static PreparedBody prepareBody(FetchedBody body);
  // saveBodies of bodies prepared beforehand.
  void savePreparedBodies(const std::vector<PreparedBody>& bodies, const std::vector<std::int64_t>& unavailable = {});
  // Deletes the rows with their queued changes, bodies and full-text rows.
  void deleteMessages(const std::vector<std::int64_t>& ids);
  // Applies the server's flags to the folder's stored messages in the range
  // and deletes those the server no longer listed. Rows with a queued change
  // that has attempts left keep their local state.
  void reconcile(std::int64_t folderID, UIDRange range, const std::vector<ServerFlags>& server);
  // ---- Lists, counts and conversations ----------------------------------
  // (accountId, threadKey) pairs naming conversations.
  using ThreadKeys = std::vector<std::pair<std::string, std::string>>;

  // The conversations of a list, newest first, at most query.limit: a search
  // when the query has one, else the folder scan for mailboxes and folders,
  // the summary query for starred and snoozed, the waiting list for waiting.
  // Snoozes are compared with now. One read.
  std::vector<ThreadSummary> threads(const ThreadQuery& query, Date now);
  // The ids (accountId|threadKey) of every people conversation: one with a
  // message that is not automated and not from an account address. One
  // read, whose answer serves every call until the next commit.
  std::set<std::string> peopleThreadIDs();
  // The same set, shared: the kept answer itself, never changed once read,
  // so a caller that only looks ids up copies nothing. Never null.
  std::shared_ptr<const std::set<std::string>> sharedPeopleThreadIDs();
  // The mailbox badges for one account or (absent) all. One read.
  MailboxCounts counts(const std::optional<std::string>& accountID, Date now);
  // A conversation's messages oldest first, one copy per Message-ID (a
  // loaded body wins, then a copy outside the archive); trash and junk
  // copies only with includeDeleted. One read.
  std::vector<MessageDetail> messages(const std::string& accountID, const std::string& threadKey, bool includeDeleted);

 private:
  // Store-internal pieces of the lists; each runs inside the caller's read.
  static std::vector<ThreadSummary> threads(sql::Connection& c, const ThreadQuery& query, Date now);
  // The summary statement for the query, over the given conversations only
  // when keys is not null (then never empty).
  static std::vector<ThreadSummary> summaries(sql::Connection& c, const ThreadQuery& query, Date now, const ThreadKeys* keys);
  // The summaries of the conversations a walk of the newest rows picked.
  static std::vector<ThreadSummary> walkedSummaries(sql::Connection& c, const ThreadQuery& query, Date now,
                                                    const ThreadKeys& picked);
  // The same rows from the one statement in its plain form; tests compare.
  static std::vector<ThreadSummary> summariesAsWritten(sql::Connection& c, const ThreadQuery& query, Date now,
                                                       const ThreadKeys* keys);
  static std::vector<ThreadSummary> folderThreads(sql::Connection& c, const ThreadQuery& query, Date now);
  // Searches; `walk` makes every search that can walk the newest rows do so.
  enum class SearchPlan { chosen, walk };
  static std::vector<ThreadSummary> searchThreads(sql::Connection& c, const ThreadQuery& query, Date now,
                                                  SearchPlan plan = SearchPlan::chosen);
  static std::vector<ThreadSummary> waitingThreads(sql::Connection& c, const ThreadQuery& query, Date now);
  static std::set<std::string> peopleThreadIDs(sql::Connection& c);
  // Every account address and alias, lowercased.
  static std::set<std::string> ownAddresses(sql::Connection& c);
  class PeopleCache;  // store/PeopleCache.h
  // The newest unread inbox conversations of every account, newest first
  // (ties by account and conversation), picked from the rows counts reads.
  struct NewestUnread {
    int limit = 0;
    ThreadKeys keys;
  };
  static MailboxCounts counts(sql::Connection& c, const std::optional<std::string>& accountID, Date now,
                              NewestUnread* newest = nullptr);
  static std::vector<MessageDetail> messages(sql::Connection& c, const std::string& accountID, const std::string& threadKey,
                                             bool includeDeleted);
  friend struct StoreTestAccess;  // tests compare the store-internal lists

 public:
  // ---- Live snapshots and pins ------------------------------------------
  using Snapshot = StoreSnapshot;

  // The snapshot of the query: computed at once, then again after every
  // committed write through this store that changed a table the last
  // computation read; values equal to the last delivered are dropped. Each
  // computation is one read on the stream's own thread; a failed one ends
  // the stream with its error. Time passing alone computes nothing.
  Stream<Snapshot> observe(const ThreadQuery& query);
  // The same for the messages of one conversation.
  Stream<std::vector<MessageDetail>> observeMessages(const std::string& accountID, const std::string& threadKey,
                                                     bool includeDeleted);
  // Pins (true) or unpins a conversation; pinning again renews its time.
  void setPinned(bool pinned, const std::string& accountID, const std::string& threadKey);
  // The time source of snapshots and pins: the system clock unless a test
  // sets another before using the store.
  void setClock(Clock clock) { clock_ = std::move(clock); }

 private:
  class SharedReads;  // store/SharedReads.h
  // reuse, when given, keeps the reads that do not depend on the query for
  // the next snapshot and takes them from the last one while still true.
  class LiveCaches;  // store/LiveCaches.h
  template <class T>
  class KeptRead;  // store/KeptRead.h
  // live, when given, keeps what the snapshot read by conversation and reads
  // again only the conversations commits changed since.
  static Snapshot makeSnapshot(sql::Connection& c, const ThreadQuery& query, Date now, SharedReads* reuse,
                               LiveCaches* live, std::uint64_t commitCount, std::set<std::string>& reusedTables);
  // picked, when given, names the conversations the statement would pick.
  static std::vector<ThreadSummary> latestUnread(sql::Connection& c, Date now, int limit, const ThreadKeys* picked = nullptr);
  static std::set<std::string> peopleThreadIDs(sql::Connection& c, const std::vector<ThreadSummary>& among);
  static std::set<std::string> peopleThreadIDs(sql::Connection& c, const ThreadKeys& among);
  static std::vector<ThreadSummary> pinnedThreads(sql::Connection& c, const ThreadQuery& query, Date now);
  static std::vector<Account> accounts(sql::Connection& c);
  Clock clock_ = systemClock();
  // The reads of the newest snapshot that its query does not change, for
  // every observation of this store. Null for a read-only store: other
  // processes write its file, and their commits are not counted here.
  std::shared_ptr<SharedReads> sharedReads_;
  // What snapshots keep by conversation, for every observation; null for a
  // read-only store, for the same reason.
  std::shared_ptr<LiveCaches> live_;
  // The people conversations of the whole store (the assistant reads them
  // for every question); null for a read-only store, for the same reason.
  std::shared_ptr<KeptRead<std::shared_ptr<const std::set<std::string>>>> people_;

 public:
  // ---- end Reads and ingest ---------------------------------------------

 private:
  std::shared_ptr<sql::Database> writer_;
};

}  // namespace quillmere
