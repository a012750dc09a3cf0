/*
 * Keeps the user folders and their colours in memory and runs folder and label changes through the
 * mail engine. Each change takes the engine on the main thread, calls it in the background with
 * exceptions caught into an EngineOutcome, and finishes in a completion that updates colours,
 * folders and toasts. Creating, renaming and deleting end with a fresh read of the store, while
 * label changes only show a toast. Reads are stamped with the store and its commit count, so a
 * change notice arriving after an up-to-date read costs nothing.
 */
#include "models/app/Folders.h"

#include <algorithm>

#include <QPointer>

#include "engine/ConnectFailure.h"
#include "engine/MailEngine.h"
#include "model/JSON.h"
#include "models/base/Assign.h"
#include "models/base/Background.h"
#include "models/app/Toasts.h"
#include "platform/Settings.h"
#include "store/Store.h"

namespace quillmere {

namespace {

const char* const kNotConnected = "Quillmere isn't connected yet.";

// "folderColors": a dictionary whose values are all strings, else empty.
std::map<std::string, std::string> storedFolderColors(const JSON& stored) {
  // One value of another type discards the whole map: {"a|X": "red", "a|Y": 3} gives no colours at
  // all, not just X's.
  std::map<std::string, std::string> colors;
  if (!stored.is_object()) return colors;
  for (const auto& [key, value] : stored.items()) {
    if (!value.is_string()) return {};
    colors[key] = value.get<std::string>();
  }
  return colors;
}

// What an engine call gave: the server path it returned, or its error.
struct EngineOutcome {
  // Empty when the call threw, and also for deletions and label changes, which have no path to
  // give back.
  std::string path;
  std::exception_ptr error;
};

// Catches on the background thread and hands the exception over as a value, so the completion can
// word it later. The call must return something that converts to a string, hence the empty strings
// some callers return.
template <class Call>
EngineOutcome attempt(Call call) {
  try {
    return {call(), nullptr};
  } catch (...) {
    return {{}, std::current_exception()};
  }
}

// The folder's name between typographic quotation marks.
std::string quoted(const std::string& name) { return "\u201C" + name + "\u201D"; }

// Matches account and path together, since two accounts can both have a folder at "Work". The
// pointer leads into the given vector and dies when that vector is replaced; copy the record
// before anything that may reload.
const FolderRecord* findFolder(const std::vector<FolderRecord>& folders, const std::string& accountID,
                               const std::string& path) {
  auto found = std::find_if(folders.begin(), folders.end(), [&](const FolderRecord& folder) {
    return folder.accountID == accountID && folder.path == path;
  });
  return found == folders.end() ? nullptr : &*found;
}

// The caller of a sheet operation, and whether it has gone away since.
class Caller {
 public:
  // Remembers whether a caller was passed at all: a null QPointer alone can't tell "none given"
  // from "destroyed since", and only the second may cancel the ending.
  explicit Caller(QObject* caller) : guard_(caller), given_(caller != nullptr) {}
  bool isGone() const { return given_ && !guard_; }

 private:
  QPointer<QObject> guard_;
  bool given_;
};

// The common start of a sheet operation's ending: a caller gone meanwhile
// gets only the reload of what the server changed, a failure its sentence.
// True when nothing more is to be done.
bool endsEarly(Folders& folders, const Caller& caller, const EngineOutcome& outcome, const Folders::FolderDone& done) {
  // Tested before the error, because `done` belongs to the caller and must not run once that is
  // destroyed. After a failure there is nothing new to reload.
  if (caller.isGone()) {
    if (!outcome.error) folders.reloadUserFolders();
    return true;
  }
  if (outcome.error) {
    done(Folders::folderErrorMessage(outcome.error));
    return true;
  }
  return false;
}

}  // namespace

// Only the colours are loaded here. The folder list stays empty, and userFoldersMayHaveChanged
// answers true, until reloadUserFolders first succeeds.
Folders::Folders(ModelContext context, Toasts& toasts, List list, const Settings& settings, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      toasts_(toasts),
      list_(std::move(list)),
      folderColors_(storedFolderColors(settings.value("folderColors"))) {}

Folders::~Folders() = default;

void Folders::setFolderColors(std::map<std::string, std::string> colors) {
  bool changed = assign(folderColors_, std::move(colors));
  // Writes from the member, as `colors` has been moved from. The setting is handed on before the
  // signal goes out.
  context_.writeSetting("folderColors", JSON(folderColors_));
  if (changed) Q_EMIT folderColorsChanged();
}

void Folders::setFolderSheet(std::optional<FolderSheet> sheet) {
  if (assign(folderSheet_, std::move(sheet))) Q_EMIT folderSheetChanged();
}

bool Folders::usesLabels(const std::optional<std::string>& accountID) const {
  if (accountID) {
    auto found = list_.account(*accountID);
    // An account id the list doesn't know counts as not Gmail.
    return found && found->provider == Provider::gmail;
  }
  const auto& accounts = list_.accounts();
  // Needed because all_of is true for an empty range, which would give label wording with no
  // accounts. One account of another provider among several is enough for false.
  if (accounts.empty()) return false;
  return std::all_of(accounts.begin(), accounts.end(),
                     [](const Account& account) { return account.provider == Provider::gmail; });
}

std::string Folders::folderWord(const std::string& accountID) const {
  return usesLabels(accountID) ? "label" : "folder";
}

std::optional<FolderColor> Folders::color(const FolderRecord& folder) const {
  auto found = folderColors_.find(folderKey(folder));
  if (found == folderColors_.end()) return std::nullopt;
  return fromRawValue<FolderColor>(found->second);
}

void Folders::setColor(std::optional<FolderColor> color, const FolderRecord& folder) {
  // Edits a copy so that setFolderColors can compare old with new and signal only a real change.
  auto colors = folderColors_;
  if (color) {
    colors[folderKey(folder)] = std::string(rawValue(*color));
  } else {
    colors.erase(folderKey(folder));
  }
  setFolderColors(std::move(colors));
}

std::vector<FolderRecord> Folders::labelTargets(const std::string& accountID) const {
  std::vector<FolderRecord> targets;
  const auto& shown = list_.shownFolder();
  for (const auto& folder : userFolders_) {
    if (folder.accountID != accountID) continue;
    if (shown && shown->id == folder.id) continue;
    targets.push_back(folder);
  }
  return targets;
}

void Folders::reloadUserFolders() {
  // Counted before the read: a write landing meanwhile is read next time.
  const auto store = context_.store();
  // Example: the count is 7 here and a commit during the read makes it 8. The read is stamped 7,
  // so userFoldersMayHaveChanged reports true and the next notice reads again.
  const std::uint64_t commits = store->writer().commitCount();
  std::vector<FolderRecord> folders;
  try {
    folders = store->userFolders();
    // Reached only when the read didn't throw; otherwise `folders` is still empty and the stamp is
    // cleared.
    foldersRead_ = {store.get(), commits};
  } catch (const std::exception&) {
    // An unreadable list shows as no folders.
    foldersRead_.reset();
  }
  // Held in a local because slots connected directly run inside the signal below and could reload,
  // changing the stamp.
  const bool read = foldersRead_.has_value();
  if (assign(userFolders_, std::move(folders))) Q_EMIT userFoldersChanged();
  // Never for a failed read: the folder may well still be there.
  const auto& shown = list_.shownFolder();
  if (read && shown && std::none_of(userFolders_.begin(), userFolders_.end(),
                                     [&](const FolderRecord& folder) { return folder.id == shown->id; }))
    list_.showFolder(std::nullopt);
}

void Folders::followUserFolders() {
  // The delivered list is ignored and serves only as a prompt to check. A notice about a commit
  // that a direct reload has already covered is dropped here.
  folderChanges_.follow(this, context_.store()->observeUserFolders(), [this](std::vector<FolderRecord>) {
    if (userFoldersMayHaveChanged()) reloadUserFolders();
  });
}

bool Folders::userFoldersMayHaveChanged() const {
  const auto store = context_.store();
  // The store is compared as well as the count, since a replacement store could have reached the
  // same number. A commit of any kind changes the count, so true doesn't prove that folders
  // changed.
  return !foldersRead_ || foldersRead_->first != store.get() || foldersRead_->second != store->writer().commitCount();
}

// ---- Engine operations ----

void Folders::createFolder(const std::string& name, const std::string& accountID,
                            const std::optional<FolderRecord>& parent, std::optional<FolderColor> color,
                            const std::optional<ThreadSummary>& then, FolderDone done, QObject* caller) {
  // Taken on the main thread and moved into the background call, whose shared pointer keeps the
  // engine alive until the call ends.
  auto engine = list_.engine();
  if (!engine) {
    done(kNotConnected);
    return;
  }
  std::string word = folderWord(accountID);
  Background::run(
      this,
      [engine = std::move(engine), name, accountID, parent](std::stop_token) {
        return attempt([&] { return engine->createFolder(accountID, name, parent); });
      },
      [this, accountID, color, then, word, done = std::move(done), caller = Caller(caller)](EngineOutcome outcome) {
        if (endsEarly(*this, caller, outcome, done)) return;
        // A record with just account and path is enough, because folderKey uses nothing else:
        // account "a1" and path "Work" give "a1|Work". The path is the one the server call
        // returned, not the typed name.
        if (color) setColor(color, FolderRecord{.accountID = accountID, .path = outcome.path});
        reloadUserFolders();
        const FolderRecord* created = findFolder(userFolders_, accountID, outcome.path);
        // The engine call succeeded but the reload didn't list the path, for instance because the
        // read failed. The sheet still gets its success, with no record to file into or to name in
        // a toast.
        if (!created) {
          done(std::nullopt);
          return;
        }
        // Copied because `created` points into userFolders_, which a reload set off by the steps
        // below would replace.
        FolderRecord record = *created;
        if (then) {
          if (usesLabels(accountID)) {
            addLabel(record, *then);
          } else {
            list_.move(*then, record);
          }
        } else {
          toasts_.show("Created the " + word + " " + quoted(record.name()), "folder.fill.badge.plus", Tone::success);
        }
        done(std::nullopt);
      });
}

void Folders::renameFolder(const FolderRecord& folder, const std::string& name, FolderDone done, QObject* caller) {
  auto engine = list_.engine();
  if (!engine) {
    done(kNotConnected);
    return;
  }
  Background::run(
      this, [engine = std::move(engine), folder, name](std::stop_token) { return attempt([&] { return engine->renameFolder(folder, name); }); },
      [this, folder, name, done = std::move(done), caller = Caller(caller)](EngineOutcome outcome) {
        if (endsEarly(*this, caller, outcome, done)) return;
        // Only the folder's own colour moves; folders below it keep theirs
        // under their old paths.
        if (auto kept = color(folder)) {
          // The old key goes first: if the returned path equals the old one, erasing last would
          // remove the colour just set. Both steps come before the reload, so listeners to
          // userFoldersChanged find the colour under the new path.
          setColor(std::nullopt, folder);
          setColor(kept, FolderRecord{.accountID = folder.accountID, .path = outcome.path});
        }
        reloadUserFolders();
        // The model may have moved on while the server worked: compare the
        // open folder now.
        if (const auto& shown = list_.shownFolder(); shown && shown->id == folder.id) {
          // Looked up by row id, as the path has just changed. If the reload already left the
          // folder because its id was gone, `shown` is empty and this block is skipped.
          auto renamed = std::find_if(userFolders_.begin(), userFolders_.end(),
                                      [&](const FolderRecord& record) { return record.id == folder.id; });
          list_.showFolder(renamed == userFolders_.end() ? std::nullopt : std::optional<FolderRecord>(*renamed));
        }
        const FolderRecord* renamed = findFolder(userFolders_, folder.accountID, outcome.path);
        // Prefers the name from the stored record and falls back to the typed one when the reload
        // didn't list the new path.
        toasts_.show("Renamed to " + quoted(renamed ? renamed->name() : name), "pencil", Tone::success);
        done(std::nullopt);
      });
}

void Folders::deleteFolder(const FolderRecord& folder) {
  auto engine = list_.engine();
  if (!engine) return;
  std::string word = folderWord(folder.accountID);
  // Done before the engine is called, so the list isn't showing the folder while it is deleted. A
  // failed deletion doesn't open it again.
  if (const auto& shown = list_.shownFolder(); shown && shown->id == folder.id) list_.showFolder(std::nullopt);
  Background::run(
      this,
      [engine = std::move(engine), folder](std::stop_token) {
        return attempt([&] {
          engine->deleteFolder(folder);
          return std::string();
        });
      },
      [this, folder, word](EngineOutcome outcome) {
        if (outcome.error) {
          reloadUserFolders();
          showFolderFailure(outcome.error);
          return;
        }
        // The colour is dropped only after the engine call succeeded, so a failed deletion keeps
        // it.
        setColor(std::nullopt, folder);
        reloadUserFolders();
        toasts_.show("Deleted the " + word + " " + quoted(folder.name()), "trash.fill", Tone::neutral);
      });
}

void Folders::addLabel(const FolderRecord& label, const ThreadSummary& thread) {
  if (!list_.engine()) return;
  // Rows are gathered now, on the main thread, and captured by value, so later changes to the list
  // don't alter what the engine is given.
  auto rows = list_.rowsOf(thread);
  bool gmail = usesLabels(label.accountID);
  changeLabel([label, rows](MailEngine& engine) { engine.addLabel(label, rows); },
              gmail ? "Labelled " + quoted(label.name()) : "Copied to " + label.name(), "tag.fill", Tone::accent);
}

void Folders::removeLabel(const FolderRecord& label, const ThreadSummary& thread) {
  if (!list_.engine()) return;
  auto rows = list_.rowsOf(thread);
  bool gmail = usesLabels(label.accountID);
  // Comes after the rows are collected, so moving the selection can't affect which ones are sent.
  list_.selectNeighbour(thread.id());
  changeLabel([label, rows](MailEngine& engine) { engine.removeLabel(label, rows); },
              gmail ? "Removed the label " + quoted(label.name()) : "Removed from " + label.name(), "tag.slash.fill",
              Tone::neutral);
}

// Callers check for an engine first, because the background call dereferences it without a test of
// its own. User folders aren't re-read here, whatever the outcome.
void Folders::changeLabel(std::function<void(MailEngine&)> change, const std::string& message,
                           const std::string& symbol, Tone tone) {
  Background::run(
      this,
      [engine = list_.engine(), change = std::move(change)](std::stop_token) {
        return attempt([&] {
          change(*engine);
          return std::string();
        });
      },
      [this, message, symbol, tone](EngineOutcome outcome) {
        if (outcome.error) {
          showFolderFailure(outcome.error);
          return;
        }
        toasts_.show(message, symbol, tone);
      });
}

void Folders::showFolderFailure(const std::exception_ptr& error) { showFolderFailure(folderErrorMessage(error)); }

void Folders::showGivenUp(const std::string& sentence) { showFolderFailure(sentence); }

void Folders::showFolderFailure(const std::string& sentence) {
  Toast toast;
  toast.message = sentence;
  toast.symbol = "exclamationmark.triangle.fill";
  toast.tone = Tone::danger;
  toasts_.offer(std::move(toast), {}, kFolderFailureToastSeconds);
}

std::string Folders::folderErrorMessage(const std::exception_ptr& error) {
  try {
    // Rethrown to sort the error by type, so `error` must not be null; callers pass it only after
    // testing it. Handlers are tried from the top, which is why ConnectFailure stands before
    // std::exception.
    std::rethrow_exception(error);
  } catch (const ConnectFailure& failure) {
    // The failure's own text is used only for kind `other`; when that text is empty, control falls
    // through to what().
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
