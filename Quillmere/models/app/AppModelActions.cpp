// Commands on conversations: the rows a command touches, moves with their
// Undo toasts, stars and read state, snoozing, the commands notifications
// run by ids, and the selection and navigation these commands share.
#include <algorithm>

#include <QPointer>

#include "models/base/AppLog.h"
#include "models/app/AppModel.h"
#include "models/base/DateTexts.h"
#include "store/Store.h"

namespace quillmere {

namespace {

// Turns a conversation or a selection into message rows, has the store or moves_ change them, and
// reports the result in a toast. Moves of a single listed conversation fix their rows first and
// then select a neighbour, since changing the selection can replace what the argument refers to.
// Group moves read the selection, empty it and pass one group per conversation. Flag changes end
// in a nudge, which reaches both the nudged_ hook and the engine. Opening and revealing a
// conversation first reset search, folder and filter, so that the target can show in the list.
constexpr auto kRevealTimeout = std::chrono::seconds(5);

std::vector<std::string> idsOf(const std::vector<ThreadSummary>& threads) {
  std::vector<std::string> ids;
  ids.reserve(threads.size());
  for (const auto& thread : threads) ids.push_back(thread.id());
  return ids;
}

// Newest means the highest row id, not the latest date: {12, 40, 31} gives 40. The empty check has
// to come first, because max_element would return end(), which must not be dereferenced.
std::optional<std::int64_t> newest(const std::vector<std::int64_t>& rows) {
  if (rows.empty()) return std::nullopt;
  return *std::max_element(rows.begin(), rows.end());
}

void append(std::vector<std::int64_t>& to, const std::vector<std::int64_t>& rows) {
  to.insert(to.end(), rows.begin(), rows.end());
}

}  // namespace

// ---- Rows and selection ----

std::vector<std::int64_t> AppModel::rowsOf(const std::string& accountID, const std::string& threadKey,
                                           std::optional<FolderRole> role) const {
  // A failed read is logged and gives an empty list, the same answer as a conversation without
  // rows. Callers can't tell the two apart and go on with nothing to change.
  try {
    return store_->messageRowIDs(accountID, threadKey, role);
  } catch (const std::exception& error) {
    appLog().error("Couldn't read a conversation's messages: %s", error.what());
    return {};
  }
}

std::vector<std::int64_t> AppModel::rowsOf(const ThreadSummary& thread, std::optional<FolderRole> role) const {
  return rowsOf(thread.accountID, thread.threadKey, role);
}

std::vector<std::int64_t> AppModel::messageRowIDs(const ThreadSummary& thread) const {
  // The rows a command acts on in the current view, as commandRows describes them. rowsOf with
  // nullopt takes the whole conversation instead, whatever folder its messages are in.
  try {
    return store_->messageRowIDs(commandRows(thread));
  } catch (const std::exception& error) {
    appLog().error("Couldn't read a conversation's messages: %s", error.what());
    return {};
  }
}

// Describes the rows without reading them. The open folder's rows come first, then those in the
// role that goes with the mailbox, then all rows. With Work open, a conversation filed just in the
// inbox still yields its inbox rows. The answer depends on folder_ and mailbox_ at the time of the
// call, so build it before changing the view.
Store::ConversationRows AppModel::commandRows(const ThreadSummary& thread) const {
  return {thread.accountID, thread.threadKey, folder_ ? std::optional(folder_->id) : std::nullopt, actionRole(mailbox_)};
}

// Does nothing unless threadID is the selected one, so a command on another row leaves the
// reader's place alone. In a, b, c with b selected it picks c; with c selected it picks b; a lone
// a leaves no selection. Call it while the conversation is still in threads(), since its position
// there decides the neighbour.
void AppModel::selectNeighbour(const std::string& threadID) {
  if (selectedThreadID() != threadID) return;
  auto found = std::find_if(threads().begin(), threads().end(),
                            [&](const ThreadSummary& thread) { return thread.id() == threadID; });
  // A selected conversation that is no longer listed has no position to step from, so the
  // selection stays. openInPlaceOf covers that case with the remembered replacement.
  if (found == threads().end()) return;
  if (found + 1 != threads().end()) {
    setSelectedThreadID((found + 1)->id());
  } else if (found != threads().begin()) {
    setSelectedThreadID((found - 1)->id());
  } else {
    setSelectedThreadID(std::nullopt);
  }
}

// Compares the earlier list with threads() and, if the selected conversation has dropped out,
// remembers which one should follow it. The nearest surviving row after it wins, then the nearest
// before it. With a, b, c, d before, a and d now and b selected, c is passed over and d is kept.
// openInPlaceOf uses the result later.
void AppModel::noteSelectionLeaving(const std::vector<ThreadSummary>& before) {
  // Cleared up front, so the early returns below can't leave a replacement that belongs to an
  // older change of the list.
  leftSelection_.reset();
  if (!selectedThreadID()) return;
  const std::string& id = *selectedThreadID();
  auto listed = [&](const ThreadSummary& thread) {
    return std::any_of(threads().begin(), threads().end(), [&](const ThreadSummary& now) { return now.id() == thread.id(); });
  };
  auto was = std::find_if(before.begin(), before.end(), [&](const ThreadSummary& thread) { return thread.id() == id; });
  if (was == before.end() || listed(*was)) return;
  std::optional<std::string> replacement;
  if (auto after = std::find_if(was + 1, before.end(), listed); after != before.end()) {
    replacement = after->id();
  } else if (auto earlier = std::find_if(std::make_reverse_iterator(was), before.rend(), listed);
             earlier != before.rend()) {
    // A reverse iterator made from `was` refers to the element just before it, so this search
    // begins at the closest earlier row and never tests the dropped one.
    replacement = earlier->id();
  }
  // Stored even without a replacement: openInPlaceOf then finds its id here and clears the
  // selection.
  leftSelection_.emplace(id, std::move(replacement));
}

// Moves the selection off threadID whether or not the list still has it. While it is listed, the
// present neighbour is taken; once it is gone, the replacement noted for this very id is used;
// failing both, the selection ends. The note is spent afterwards, but a call for a conversation
// that isn't selected returns early and keeps it.
void AppModel::openInPlaceOf(const std::string& threadID) {
  if (selectedThreadID() != threadID) return;
  const bool listed = std::any_of(threads().begin(), threads().end(),
                                  [&](const ThreadSummary& thread) { return thread.id() == threadID; });
  if (listed) {
    selectNeighbour(threadID);
  } else if (leftSelection_ && leftSelection_->first == threadID) {
    setSelectedThreadID(leftSelection_->second);
  } else {
    setSelectedThreadID(std::nullopt);
  }
  leftSelection_.reset();
}

// Steps through the list and stops at its ends. From index 2 of three, an offset of -10 gives -8,
// which is clamped to 0. Without a selection, or with one that isn't listed, the offset is ignored
// and the first row is chosen.
void AppModel::moveSelection(int offset) {
  if (threads().empty()) return;
  auto found = selectedThreadID() ? std::find_if(threads().begin(), threads().end(),
                                                [&](const ThreadSummary& t) { return t.id() == *selectedThreadID(); })
                                 : threads().end();
  if (found == threads().end()) {
    setSelectedThreadID(threads().front().id());
    return;
  }
  // Signed and wide on purpose: size() is unsigned, and a position below zero must stay negative
  // for the lower bound to catch it. The empty list has returned already, so count - 1 is at least
  // 0, as clamp needs its bounds in order.
  long long count = static_cast<long long>(threads().size());
  long long position = std::clamp<long long>((found - threads().begin()) + static_cast<long long>(offset), 0, count - 1);
  setSelectedThreadID(threads()[static_cast<size_t>(position)].id());
}

// Walks the list instead of the id set, so the result comes in list order and selected ids that
// are no longer listed drop out.
std::vector<ThreadSummary> AppModel::selectedThreads() const {
  std::vector<ThreadSummary> selected;
  for (const auto& thread : threads())
    if (selectedIDs().count(thread.id())) selected.push_back(thread);
  return selected;
}

// ---- Moves ----

void AppModel::nudge(const std::optional<std::string>& accountID) {
  // The hook and the engine are independent: either may be absent, and the other still hears of
  // the change. nullopt names no single account and is what the group commands pass.
  if (nudged_) nudged_(accountID);
  if (engine_) engine_->nudge(accountID, false);
}

namespace {

// The success toast of a move that always reads the same.
std::function<std::optional<Toast>(const ConversationMoves::Outcome&)> saying(std::string message, std::string symbol,
                                                                               Tone tone) {
  // The returned function owns its texts, so it can be called after the arguments it was built
  // from are gone.
  return [message = std::move(message), symbol = std::move(symbol), tone](const ConversationMoves::Outcome&) {
    return Toast{.message = message, .symbol = symbol, .tone = tone};
  };
}

// moveSelected takes the plural text whatever the size of the selection, while archiveAll and
// archiveRead choose by how many conversations they were given.
constexpr const char* kCouldNotMoveOne = "Couldn't move this conversation.";
constexpr const char* kCouldNotMoveMany = "Couldn't move these conversations.";
constexpr const char* kCouldNotArchiveOne = "Couldn't archive this conversation.";
constexpr const char* kCouldNotArchiveMany = "Couldn't archive these conversations.";

}  // namespace

// The neighbour is selected before the move runs, because it can be found only while the
// conversation is still listed. The toast is passed as a function and not shown here, so a move
// that changes nothing, such as inbox to inbox, advances the selection without claiming anything.
void AppModel::move(const ThreadSummary& thread, FolderRole role, const std::string& message,
                    const std::string& symbol, Tone tone) {
  // Taken first: `thread` may be the open conversation, which selecting the
  // neighbour replaces (or ends).
  auto rows = commandRows(thread);
  const std::string accountID = thread.accountID;
  selectNeighbour(thread.id());
  moves_->run({{std::move(rows)}, role, kCouldNotMoveOne, accountID, saying(message, symbol, tone)});
}

void AppModel::move(const ThreadSummary& thread, const FolderRecord& folder) {
  auto rows = commandRows(thread);  // as above
  const std::string accountID = thread.accountID;
  selectNeighbour(thread.id());
  auto outcome = moves_->run(
      {{std::move(rows)}, folder.id, kCouldNotMoveOne, accountID, saying("Moved to " + folder.name(), "folder.fill", Tone::accent)});
  // An outcome with an empty record doesn't send the engine to the folder.
  if (!outcome.record.empty() && engine_) engine_->openFolder(folder);
}

// In Snoozed this clears the wake time and moves no rows, so neither a move toast nor an Undo
// appears. Elsewhere it is an ordinary move to the inbox role.
void AppModel::moveToInbox(const ThreadSummary& thread) {
  if (mailbox_ == Mailbox::snoozed) {
    // Waking: the live list drops it from Snoozed by itself.
    write("Couldn't bring this conversation back.", [&] { store_->snooze(messageRowIDs(thread), std::nullopt); });
    return;
  }
  move(thread, FolderRole::inbox, "Moved to Inbox", "tray.fill", Tone::accent);
}

// Reads the selection and then empties it, so a command should call this once and take anything
// else it needs from selectedIDs() before. Given an account, it leaves other accounts'
// conversations out of the groups, yet they lose their selection too.
std::vector<Store::MoveGroup> AppModel::selectedGroups(const std::optional<std::string>& accountID) {
  std::vector<Store::MoveGroup> groups;
  for (const auto& thread : selectedThreads())
    if (!accountID || thread.accountID == *accountID) groups.emplace_back(commandRows(thread));
  // The selection empties whatever moves: the rows it named are leaving.
  setSelectedIDs({});
  return groups;
}

// A folder belongs to one account, so the selection is narrowed to that account first. The toast
// counts conversations, not rows: two conversations with three messages between them read "Moved 2
// to Work".
void AppModel::moveSelected(const FolderRecord& folder) {
  // Conversations of other accounts are neither moved nor counted.
  auto outcome = moves_->run({selectedGroups(folder.accountID), folder.id, kCouldNotMoveMany, std::nullopt,
                              [name = folder.name()](const ConversationMoves::Outcome& outcome) {
                                return Toast{.message = "Moved " + std::to_string(outcome.moved) + " to " + name,
                                             .symbol = "folder.fill",
                                             .tone = Tone::accent};
                              }});
  if (engine_) engine_->openFolder(folder);
}

// A role isn't tied to one account, so the whole selection goes along. messagePrefix must bring
// its own trailing space: "Archived " with two moved reads "Archived 2 conversations".
void AppModel::moveSelected(FolderRole role, const std::string& messagePrefix, const std::string& symbol) {
  moves_->run({selectedGroups(std::nullopt), role, kCouldNotMoveMany, std::nullopt,
               [messagePrefix, symbol](const ConversationMoves::Outcome& outcome) {
                 const size_t moved = outcome.moved;
                 return Toast{.message = messagePrefix + std::to_string(moved) +
                                         (moved == 1 ? " conversation" : " conversations"),
                              .symbol = symbol,
                              .tone = Tone::accent};
               }});
}

namespace {

// "Archived", or "Archived <n> conversations" counting those that moved.
std::optional<Toast> archivedToast(const ConversationMoves::Outcome& outcome) {
  // The wording follows what moved, not what was asked for. Of three conversations with one
  // archived already, two move and the text says 2.
  const size_t moved = outcome.moved;
  return Toast{.message = moved == 1 ? "Archived" : "Archived " + std::to_string(moved) + " conversations",
               .symbol = "archivebox.fill",
               .tone = Tone::accent};
}

// A conversation's inbox rows and nothing else: archiving must leave its
// sent mail where it is.
Store::ConversationRows inboxRows(const std::string& accountID, const std::string& threadKey) {
  // Turning orAllRows off matters for a conversation without inbox rows: the fallback would
  // otherwise pick up its rows in other folders and archive those.
  return {accountID, threadKey, std::nullopt, FolderRole::inbox, /*orAllRows=*/false};
}

}  // namespace

// Returns the ids of the conversations whose move failed. One that has no inbox rows left, for
// instance because it is archived already, doesn't count as failed.
std::set<std::string> AppModel::archiveAll(const std::vector<ThreadSummary>& threads) {
  std::vector<Store::MoveGroup> groups;
  for (const auto& thread : threads) groups.emplace_back(inboxRows(thread.accountID, thread.threadKey));
  setSelectedIDs({});
  auto outcome = moves_->run({std::move(groups), FolderRole::archive,
                              threads.size() == 1 ? kCouldNotArchiveOne : kCouldNotArchiveMany, std::nullopt,
                              archivedToast});
  std::set<std::string> failed;
  // The indexes refer to the groups, which were built one per conversation in the same order.
  // Skipping a conversation while building them would make this report the wrong ids.
  for (size_t index : outcome.failed) failed.insert(threads[index].id());
  return failed;
}

void AppModel::archiveRead() {
  std::set<std::string> read;
  for (const auto& thread : threads())
    if (!thread.isUnread) read.insert(thread.id());
  // The read conversations become the selection, which selectedGroups below turns into groups and
  // clears again. This also drops the user's own selection when nothing has been read.
  setSelectedIDs(read);
  if (read.empty()) {
    showToast("There's nothing you've read to archive here.", "archivebox", Tone::neutral);
    return;
  }
  moves_->run({selectedGroups(std::nullopt), FolderRole::archive,
               read.size() == 1 ? kCouldNotArchiveOne : kCouldNotArchiveMany, std::nullopt, archivedToast});
}

// ---- Stars and read state ----

void AppModel::writeFlag(const ThreadSummary& thread, bool allRows, bool value, FlagWrite flag,
                         const std::string& failure) {
  // `flag` points to the Store setter to call, so stars and read state share this path. With
  // allRows the change reaches the conversation in all folders; otherwise it touches one row of
  // the current view, and a conversation without rows writes nothing.
  write(failure, [&] {
    if (allRows) {
      ((*store_).*flag)(value, rowsOf(thread, std::nullopt));
    } else if (auto row = newest(messageRowIDs(thread))) {
      ((*store_).*flag)(value, {*row});
    }
  });
  nudge(thread.accountID);
}

// isStarred decides the scope and, negated, the new value. Clearing just the newest row could
// leave a flag on an older message or on one in another folder.
void AppModel::toggleStar(const ThreadSummary& thread) {
  // Unstarring clears every row; starring flags the newest shown one.
  writeFlag(thread, thread.isStarred, !thread.isStarred, &Store::setFlagged,
            thread.isStarred ? "Couldn't unstar this conversation." : "Couldn't star this conversation.");
}

// isUnread is passed twice because it answers both questions: an unread conversation gets seen =
// true on all its rows, a read one gets seen = false on a single row.
void AppModel::toggleRead(const ThreadSummary& thread) {
  // Reading marks every row; unreading only the newest shown one.
  writeFlag(thread, thread.isUnread, thread.isUnread, &Store::setSeen,
            thread.isUnread ? "Couldn't mark this conversation as read."
                            : "Couldn't mark this conversation as unread.");
}

// Takes all rows in both directions, unlike toggleRead: marking a selection unread clears the seen
// flag on older and archived messages too. The selection is kept for a further command.
void AppModel::markSelected(bool read) {
  std::vector<std::int64_t> rows;
  for (const auto& thread : selectedThreads()) append(rows, rowsOf(thread, std::nullopt));
  write(read ? "Couldn't mark these conversations as read." : "Couldn't mark these conversations as unread.",
        [&] { store_->setSeen(read, rows); });
  nudge(std::nullopt);
}

void AppModel::toggleStarSelected() {
  auto selected = selectedThreads();
  // One unstarred conversation is enough to make the command star the whole selection. all_of is
  // true for an empty selection, which therefore takes the unstar path with no rows.
  bool allStarred = std::all_of(selected.begin(), selected.end(), [](const ThreadSummary& t) { return t.isStarred; });
  std::vector<std::int64_t> rows;
  for (const auto& thread : selected) {
    if (allStarred) {
      append(rows, rowsOf(thread, std::nullopt));
    } else if (auto row = newest(messageRowIDs(thread))) {
      rows.push_back(*row);
    }
  }
  write(allStarred ? "Couldn't unstar these conversations." : "Couldn't star these conversations.",
        [&] { store_->setFlagged(!allStarred, rows); });
  nudge(std::nullopt);
}

void AppModel::markAllRead() {
  std::vector<std::int64_t> rows;
  for (const auto& thread : threads())
    if (thread.isUnread) append(rows, rowsOf(thread, std::nullopt));
  if (rows.empty()) {
    showToast("Everything here is already read.", "envelope.open.fill", Tone::neutral);
    return;
  }
  // Telling the user beats an Undo for a change that never happened.
  if (!write("Couldn't mark these conversations as read.", [&] { store_->setSeen(true, rows); })) return;
  nudge(std::nullopt);
  Toast toast;
  toast.message = "Marked all as read";
  toast.symbol = "envelope.open.fill";
  toast.tone = Tone::accent;
  toast.actionTitle = "Undo";
  // The toast's action may run after the model is gone. QPointer turns null when the object is
  // destroyed, and the action then does nothing.
  QPointer<AppModel> self(this);
  offerToast(std::move(toast), [self, rows = std::move(rows)] {
    if (!self) return;
    if (!self->write("Couldn't mark these conversations as unread.", [&] { self->store_->setSeen(false, rows); }))
      return;
    self->nudge(std::nullopt);
  });
}

// ---- Snoozing ----

void AppModel::snooze(const ThreadSummary& thread, SnoozeOption option) {
  // Read before the neighbour is selected, as in move, and kept for Undo, which wakes these same
  // rows after the conversation has left the list.
  auto rows = messageRowIDs(thread);
  selectNeighbour(thread.id());
  Calendar calendar = this->calendar();
  Date wake = wakeDate(option, now(), calendar);
  // A refused write ends the command here, before a wake is scheduled or an Undo is offered for a
  // snooze that never happened.
  if (!write("Couldn't snooze this conversation.", [&] { store_->snooze(rows, wake); })) return;
  scheduleSnoozeWake();
  Toast toast;
  toast.message = "Snoozed until " + formatDateTime(wakeDate(option, now(), calendar), calendar);
  toast.symbol = "clock.fill";
  toast.tone = Tone::accent;
  toast.actionTitle = "Undo";
  QPointer<AppModel> self(this);
  offerToast(std::move(toast), [self, rows = std::move(rows)] {
    if (self) self->write("Couldn't bring this conversation back.", [&] { self->store_->snooze(rows, std::nullopt); });
  });
}

// ---- Commands of notifications ----

void AppModel::archive(const std::string& accountID, const std::string& threadKey) {
  // The empty success function keeps a working archive silent, while a refusal still shows its
  // toast. Ids are enough here, so the conversation needn't be listed, and the selection isn't
  // touched.
  moves_->run({{inboxRows(accountID, threadKey)}, FolderRole::archive, kCouldNotArchiveOne, accountID,
               /*success=*/{}});
}

void AppModel::markRead(const std::string& accountID, const std::string& threadKey) {
  // Asked for from a notification's button, unlike reading by opening: a
  // write the store refuses is shown. The nudge follows in any case.
  write("Couldn't mark this conversation as read.",
        [&] { store_->setSeen(true, rowsOf(accountID, threadKey, std::nullopt)); });
  nudge(accountID);
}

// ---- Navigation ----

void AppModel::open(const ThreadSummary& thread) {
  setSearchText("");
  setFolder(std::nullopt);
  setAccountFilter(std::nullopt);
  if (mailbox_ != Mailbox::inbox) setMailbox(Mailbox::inbox);
  setShowsAssistant(false);
  // Set before the selection changes, so that a conversation outside the list can still be opened
  // from this summary.
  conversation_->setFocusedThread(thread);
  if (selectedThreadID() == thread.id()) {
    // Setting the id that is already selected would change nothing, so the conversation is opened
    // directly.
    conversation_->openSelectedThread();
  } else {
    setSelectedThreadID(thread.id());
  }
}

// Like open, but with ids alone, for a conversation that may not have arrived yet. The view
// switches to the whole inbox at once; the selection waits for the conversation to be listed. The
// final callback ignores whether the wait succeeded, so the id is selected after a timeout as
// well.
void AppModel::reveal(const std::string& accountID, const std::string& threadKey) {
  if (phase_ == Phase::onboarding) {
    // Without an account there is no inbox to show, so the request is dropped. With one,
    // onboarding is finished first.
    if (accounts_.empty()) return;
    finishAddingAccount();
  }
  setIsTriaging(false);
  setShowsAssistant(false);
  setShowsSubscriptions(false);
  setSearchText("");
  setFolder(std::nullopt);
  setMailbox(Mailbox::inbox);
  setInboxSplit(InboxSplit::all);
  setAccountFilter(std::nullopt);

  // Must have the same form as ThreadSummary::id(), for example acct|late, or the wait below would
  // never find the conversation.
  std::string id = accountID + "|" + threadKey;
  QPointer<AppModel> self(this);
  waitUntil(
      kRevealTimeout,
      [self, id] {
        // Tested first because the wait can outlive the model; && then stops before the list is
        // touched.
        return self && std::any_of(self->threads().begin(), self->threads().end(),
                                   [&](const ThreadSummary& thread) { return thread.id() == id; });
      },
      [self, id](bool) {
        if (!self) return;
        if (self->selectedThreadID() == id) {
          self->conversation_->openSelectedThread();
        } else {
          self->setSelectedThreadID(id);
        }
      });
}

void AppModel::showFolder(const FolderRecord& folder) {
  setSearchText("");
  setFolder(folder);
  if (engine_) engine_->openFolder(folder);
}

void AppModel::selectAll() {
  auto ids = idsOf(threads());
  setSelectedIDs(std::set<std::string>(ids.begin(), ids.end()));
}

void AppModel::togglePin(const ThreadSummary& thread) {
  // Read once, before the write, because it fixes the direction, the failure text and the toast.
  // Asking again afterwards could already give the new state.
  bool wasPinned = pinnedIDs().contains(thread.id());
  // Confirming a pin the store never took would leave the list and the
  // toast disagreeing.
  if (!write(wasPinned ? "Couldn't unpin this conversation." : "Couldn't pin this conversation.",
             [&] { store_->setPinned(!wasPinned, thread.accountID, thread.threadKey); }))
    return;
  if (wasPinned) {
    showToast("Unpinned", "pin.slash.fill", Tone::neutral);
  } else {
    showToast("Pinned to the top", "pin.fill", Tone::neutral);
  }
}

void AppModel::showSenderMail(const Subscription& subscription) {
  setShowsSubscriptions(false);
  setSearchText("from:" + subscription.email);
}

std::vector<FolderRecord> AppModel::moveTargets(const std::string& accountID) const {
  return folders_->labelTargets(accountID);
}

}  // namespace quillmere
