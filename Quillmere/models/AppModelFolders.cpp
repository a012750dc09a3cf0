// Folders and labels: the wording for Gmail accounts, folder colours keyed
// by account and server path, the move and label targets, and the
// sentences of failed folder operations.
#include <algorithm>

#include "engine/ConnectFailure.h"
#include "models/AppModel.h"
#include "models/Assign.h"
#include "store/Store.h"

namespace quillmere {

void AppModel::setFolderSheet(std::optional<FolderSheet> sheet) {
  if (assign(folderSheet_, std::move(sheet))) Q_EMIT folderSheetChanged();
}

// With an account id, only that account counts, and an unknown id gives false. Without one, a
// single account of another provider is enough for false.
bool AppModel::usesLabels(const std::optional<std::string>& accountID) const {
  if (accountID) {
    auto found = account(*accountID);
    return found && found->provider == Provider::gmail;
  }
  // all_of is true for an empty range, so having no accounts needs its own answer.
  if (accounts_.empty()) return false;
  return std::all_of(accounts_.begin(), accounts_.end(),
                     [](const Account& account) { return account.provider == Provider::gmail; });
}

std::string AppModel::folderWord(const std::string& accountID) const {
  return usesLabels(accountID) ? "label" : "folder";
}

std::optional<FolderColor> AppModel::color(const FolderRecord& folder) const {
  auto found = folderColors_.find(folderKey(folder));
  if (found == folderColors_.end()) return std::nullopt;
  return fromRawValue<FolderColor>(found->second);
}

// Edits a copy and hands over the whole map, because setFolderColors() does the saving and
// notifying. No colour removes the folder's entry.
void AppModel::setColor(std::optional<FolderColor> color, const FolderRecord& folder) {
  auto colors = folderColors_;
  if (color) {
    colors[folderKey(folder)] = std::string(rawValue(*color));
  } else {
    colors.erase(folderKey(folder));
  }
  setFolderColors(std::move(colors));
}

// The account's user folders in their stored order, without the folder now being shown, since its
// mail is already there.
std::vector<FolderRecord> AppModel::labelTargets(const std::string& accountID) const {
  std::vector<FolderRecord> targets;
  for (const auto& folder : userFolders_) {
    if (folder.accountID != accountID) continue;
    if (folder_ && folder_->id == folder.id) continue;
    targets.push_back(folder);
  }
  return targets;
}

std::vector<FolderRecord> AppModel::moveTargets(const std::string& accountID) const { return labelTargets(accountID); }

// A failed read replaces an earlier list with an empty one.
void AppModel::reloadUserFolders() {
  std::vector<FolderRecord> folders;
  try {
    folders = store_->userFolders();
  } catch (const std::exception&) {
    // An unreadable list shows as no folders.
  }
  if (assign(userFolders_, std::move(folders))) Q_EMIT userFoldersChanged();
}

// Rethrows the stored exception to sort it by type, so the pointer must not be null. The handlers
// are tried in order, and ConnectFailure comes first so that its kind can be read.
std::string AppModel::folderErrorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ConnectFailure& failure) {
    // An "other" failure with its own text shows it unchanged; with an empty text it falls through
    // to what().
    if (failure.kind() == ConnectFailure::Kind::other && !failure.text().empty()) return failure.text();
    if (failure.kind() == ConnectFailure::Kind::unreachable)
      return "Couldn't reach the mail server. Check your connection and try again.";
    return failure.what();
  } catch (const std::exception& other) {
    return other.what();
  } catch (...) {
    return "Something went wrong.";
  }
}

}  // namespace quillmere
