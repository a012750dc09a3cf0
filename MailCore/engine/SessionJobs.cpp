// On-demand server operations queued as jobs, and the synced-folder set.
#include <algorithm>
#include <map>

#include "engine/AccountSession.h"
#include "engine/ConnectFailure.h"
#include "engine/UserMessage.h"
#include "net/imap/Decoders.h"
#include "platform/Settings.h"
#include "store/Store.h"

namespace quillmere {
namespace {

// Text made only of whitespace yields an empty string: for two spaces `first` stops at 2, equal to
// `last`, and substr(2, 0) is still in range.
std::string trimmed(const std::string& text) {
  auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  size_t first = 0;
  size_t last = text.size();
  while (first < last && isSpace(text[first])) ++first;
  while (last > first && isSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Runs a server folder command; a refusal becomes the sentence `prefix`
// followed by the user message of the error.
template <class Command>
void refusedAs(const std::string& prefix, Command&& command) {
  try {
    command();
  } catch (const std::exception& error) {
    // Only the message text survives here, the original exception type does not. Nothing is put
    // between the two strings, so `prefix` has to end with its own space.
    throw ConnectFailure::other(prefix + userMessage(error));
  }
}

// IMAP UIDs mean something only within their own folder, so addLabel selects and copies once per
// group. Within a group the UIDs follow ascending row ID, which need not be ascending UID order.
std::map<std::string, std::vector<std::uint32_t>> uidsByFolder(const std::map<std::int64_t, MessageLocation>& locations) {
  std::map<std::string, std::vector<std::uint32_t>> groups;
  for (const auto& [rowID, location] : locations) groups[location.folderPath].push_back(location.uid);
  return groups;
}

}  // namespace

std::string AccountSession::attachmentData(std::int64_t messageRowID, const AttachmentInfo& attachment) {
  auto location = store_->location(messageRowID);
  if (!location) throw ConnectFailure::other("That message is no longer on the server.");
  // The job holds its own copies of the location and the attachment, so it does not lean on the
  // caller's references.
  return perform([location = *location, attachment](AccountSession& session, imap::ImapClient& client) {
    session.select(location.folderPath, client);
    std::string bytes = client.fetchPart(location.uid, attachment.section);
    // A server answers a section the message lacks with nothing at all;
    // a part the store knows to have bytes must not come back empty.
    if (bytes.empty() && attachment.size > 0) throw ConnectFailure::other("That attachment is no longer on the server.");
    // The view points into the job's captured attachment, which outlives the decode call. An
    // absent encoding is passed on as nullopt.
    std::optional<std::string_view> encoding;
    if (attachment.encoding) encoding = *attachment.encoding;
    return imap::decodeTransferEncoding(bytes, encoding);
  });
}

// The delimiter is looked for in the readable name, before encoding. The result is the encoded
// form that applyFolderChange joins into a path: " Entwürfe " becomes "Entw&APw-rfe".
std::string AccountSession::validatedFolderName(const std::string& name) const {
  std::string clean = trimmed(name);
  if (clean.empty()) throw ConnectFailure::other("Give the folder a name.");
  if (clean.find(delimiter_) != std::string::npos) {
    throw ConnectFailure::other("Folder names can't contain \"" + delimiter_ + "\" on this server.");
  }
  return FolderRecord::encodeModifiedUTF7(clean);
}

// Each branch sends the server command before it changes the store, so a refusal throws with the
// stored folders as they were. refreshFolders comes last, and the returned path is the new one, or
// the removed one for a delete.
std::string AccountSession::applyFolderChange(const FolderChange& change, imap::ImapClient& client) {
  const std::string kTaken = "There's already a folder with that name.";
  if (auto create = std::get_if<Create>(&change)) {
    std::string name = validatedFolderName(create->name);
    std::string path = create->parentPath ? *create->parentPath + delimiter_ + name : name;
    if (serverPaths_.count(path)) throw ConnectFailure::other(kTaken);
    refusedAs("The server didn't create the folder. ", [&] { client.createMailbox(path); });
    refreshFolders(client);
    return path;
  }
  if (auto rename = std::get_if<Rename>(&change)) {
    std::string name = validatedFolderName(rename->name);
    auto cut = rename->path.rfind(delimiter_);
    // Only the last component is replaced: with delimiter "/", renaming "Work/Old" to "New" cuts
    // at 4 and gives "Work/New". A path without a delimiter becomes just the new name.
    std::string path = cut == std::string::npos ? name : rename->path.substr(0, cut) + delimiter_ + name;
    // Has to come before the taken check, which would otherwise report a folder in serverPaths_ as
    // clashing with itself.
    if (path == rename->path) return path;
    if (serverPaths_.count(path)) throw ConnectFailure::other(kTaken);
    // Forgotten before the command is sent, so the session never remembers a selection under a
    // path the server has just dropped.
    if (selectedPath_ == rename->path) selectedPath_.reset();
    refusedAs("The server didn't rename the folder. ", [&] { client.renameMailbox(rename->path, path); });
    store_->renameFolder(account().id, rename->path, path, delimiter_);
    renameFollowed(rename->path, path);
    refreshFolders(client);
    return path;
  }
  // Delete is what remains after the two checks above; with any other alternative std::get would
  // throw bad_variant_access.
  const auto& remove = std::get<Delete>(change);
  // The prefix match also covers subfolders: deleting "Work" drops a selection of "Work/2024".
  if (selectedPath_ && selectedPath_->starts_with(remove.path)) selectedPath_.reset();
  refusedAs("The server didn't delete the folder. Some servers only delete empty folders, or folders without subfolders. ",
            [&] { client.deleteMailbox(remove.path); });
  store_->removeFolder(account().id, remove.path);
  refreshFolders(client);
  return remove.path;
}

void AccountSession::addLabel(const FolderRecord& label, const std::vector<std::int64_t>& messageRowIDs) {
  std::map<std::int64_t, MessageLocation> locations;
  // With no messages the lookup is skipped, but the job still runs, so an empty list creates and
  // follows the folder.
  if (!messageRowIDs.empty()) locations = store_->locations(messageRowIDs);
  perform([label, locations](AccountSession& session, imap::ImapClient& client) {
    FolderRecord made = label;  // a user's folder keeps its path
    session.ensureFolder(made, client);
    for (const auto& [path, uids] : uidsByFolder(locations)) {
      // Messages already in the label's folder would otherwise be duplicated there.
      if (path == label.path) continue;
      session.select(path, client);
      client.copy(imap::UIDSet(uids), label.path);
    }
    // Added to the followed set before the wake-up, so the label is already in it when the loop
    // resumes.
    session.follow(label.path);
    session.wake(true);
    return std::string();
  });
}

void AccountSession::removeLabel(const FolderRecord& label, const std::vector<std::int64_t>& messageRowIDs) {
  std::map<std::int64_t, MessageLocation> locations;
  if (!messageRowIDs.empty()) locations = store_->locations(messageRowIDs);
  std::vector<std::int64_t> rowIDs;
  std::vector<std::uint32_t> uids;
  for (const auto& [rowID, location] : locations) {
    // A message may be located in another folder; its row is left alone, since only the copy under
    // the label goes. `rowIDs` and `uids` grow together and describe the same messages.
    if (location.folderPath != label.path) continue;
    rowIDs.push_back(rowID);
    uids.push_back(location.uid);
  }
  if (rowIDs.empty()) return;
  perform([label, rowIDs, uids](AccountSession& session, imap::ImapClient& client) {
    session.select(label.path, client);
    imap::UIDSet set(uids);
    client.storeFlags({"\\Deleted"}, set, imap::StoreMode::add);
    client.expunge(set);
    // Reached only when flagging and expunging did not throw, so a failed server call leaves the
    // local rows in place.
    session.store_->deleteMessages(rowIDs);
    return std::string();
  });
}

// ---- Synced-folder set ----------------------------------------------------------

void AccountSession::ensureFollowedLoaded() {
  if (followed_) return;
  std::set<std::string> paths;
  // The settings list is shared by all accounts, with entries of the form "id|path". For the id
  // "a1", "a1|INBOX" yields "INBOX" and "b2|INBOX" is skipped.
  std::string prefix = account_.id + "|";
  for (const auto& entry : Settings::standard().stringList(kSyncedFoldersKey).value_or(std::vector<std::string>{})) {
    if (entry.starts_with(prefix)) paths.insert(entry.substr(prefix.size()));
  }
  followed_ = std::move(paths);
}

// Returns a copy, so the caller can iterate without holding the lock.
std::set<std::string> AccountSession::followed() {
  std::lock_guard guard(lock_);
  ensureFollowedLoaded();
  return *followed_;
}

void AccountSession::follow(const std::string& path) {
  std::lock_guard guard(lock_);
  ensureFollowedLoaded();
  followed_->insert(path);
}

void AccountSession::renameFollowed(const std::string& from, const std::string& to) {
  std::string prefix;
  {
    std::lock_guard guard(lock_);
    ensureFollowedLoaded();
    // A folder that was not followed needs no new entry, so the settings stay untouched.
    if (!followed_->erase(from)) return;
    followed_->insert(to);
    prefix = account_.id + "|";
  }
  // Runs after `lock_` is released, with the prefix copied beforehand, so the settings update does
  // not hold up other users of the followed set.
  editSyncedFolders([&](std::vector<std::string>& entries) {
    std::erase(entries, prefix + from);
    entries.push_back(prefix + to);
  });
}

// Reads, edits and writes the list inside one Settings update. A stored value that is not an array
// is treated as empty, and `edit` sees the entries of every account.
void AccountSession::editSyncedFolders(const std::function<void(std::vector<std::string>& entries)>& edit) {
  Settings::standard().update(kSyncedFoldersKey, [&](nlohmann::json current) {
    std::vector<std::string> entries;
    if (current.is_array()) {
      for (const auto& item : current) {
        if (!item.is_string()) {
          // One entry that is not a string discards the whole list, including entries already
          // gathered; what `edit` adds then replaces it.
          entries.clear();
          break;
        }
        entries.push_back(item.get<std::string>());
      }
    }
    edit(entries);
    return nlohmann::json(entries);
  });
}

}  // namespace quillmere
