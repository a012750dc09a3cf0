// The session's connection: sign-in, folder list, selection and IDLE.
#include <chrono>
#include <set>
#include <thread>
#include <tuple>

#include "engine/AccountSession.h"
#include "engine/ConnectFailure.h"
#include "engine/FolderGone.h"
#include "engine/FolderRoles.h"
#include "engine/MicrosoftTokens.h"
#include "engine/ServerSettings.h"
#include "engine/TimeLimit.h"
#include "platform/Log.h"
#include "store/Store.h"

namespace quillmere {
namespace {

constexpr auto kIdleWakeMinimum = std::chrono::seconds(30);
constexpr const char* kIncompleteListing =
    "The server's folder list left out the Inbox. Changes wait until it lists all folders.";

// Events that may mean new, changed or removed mail in the inbox.
bool announcesChange(imap::IdleEvent::Kind kind) {
  using Kind = imap::IdleEvent::Kind;
  switch (kind) {
    case Kind::exists:
    case Kind::expunge:
    case Kind::vanished:
    case Kind::recent:
    case Kind::fetch:
    case Kind::fetchByUID: return true;
    default: return false;
  }
}

// Whether the listing names exactly the folders stored, with their roles
// and delimiters.
bool sameAsStored(const std::vector<Store::ListedFolder>& listed, const std::vector<FolderRecord>& stored) {
  if (listed.size() != stored.size()) return false;
  std::set<std::tuple<std::string, FolderRole, std::string>> kept;
  for (const auto& folder : stored) kept.emplace(folder.path, folder.role, folder.delimiter);
  for (const auto& folder : listed) {
    if (!kept.count({folder.path, folder.role, folder.delimiter})) return false;
  }
  return true;
}

// "INBOX" and the delimiter when the listing has folders and all of them
// below the inbox, else empty.
std::string folderPrefix(const std::vector<imap::Mailbox>& listed, const std::string& delimiter) {
  const std::string prefix = "INBOX" + delimiter;
  bool below = false;
  for (const auto& mailbox : listed) {
    if (mailbox.name == "INBOX") continue;
    if (!mailbox.name.starts_with(prefix)) return "";
    below = true;
  }
  return below ? prefix : "";
}

// Leaves IDLE; a failure there changes nothing for us.
void endQuietly(const std::shared_ptr<imap::IdleSession>& idle) {
  if (!idle) return;
  try {
    idle->done();
  } catch (...) {
  }
}

}  // namespace

imap::ImapClient& AccountSession::connect() {
  if (server_ && server_->isConnected()) return *server_;
  closeConnection();
  Account account = this->account();
  auto client = std::make_unique<imap::ImapClient>(imapSettings(account));
  {
    std::lock_guard guard(lock_);
    activeClient_ = client.get();
    if (isCancelled()) client->cancel();
  }
  auto drop = [this, &client] {
    std::lock_guard guard(lock_);
    activeClient_ = nullptr;
    client.reset();
  };
  auto cancel = [&client] { client->cancel(); };

  try {
    withTimeout(kConnectLimit, [&] { client->connect(); }, cancel);
  } catch (...) {
    drop();
    throw ConnectFailure::unreachable(account.imapHost);
  }

  std::string secret;
  try {
    secret = credentialForLogin(account, password_);
  } catch (...) {
    drop();
    throw;
  }

  try {
    withTimeout(kSignInLimit, [&] {
      signIn(*client, account, secret);
      if (account.authKind == AuthKind::microsoftOAuth) {
        client->setAccessTokenProvider(account.username,
                                       [account] { return MicrosoftTokens::shared().accessToken(account); });
      }
    }, cancel);
  } catch (const TimeoutError&) {
    drop();
    throw;
  } catch (...) {
    auto error = std::current_exception();
    try {
      client->disconnect();
    } catch (...) {
    }
    drop();
    throw ConnectFailure::signInFailed(error, account.imapHost);
  }

  server_ = std::move(client);
  selectedPath_.reset();
  refreshFolders(*server_);
  std::lock_guard guard(lock_);
  wantsFullSync_ = true;
  return *server_;
}

void AccountSession::closeConnection() {
  std::shared_ptr<imap::IdleSession> idle;
  std::thread watcher;
  {
    std::lock_guard guard(lock_);
    ++idleGeneration_;
    idle = std::move(idleSession_);
    idleSession_.reset();
    watcher = std::move(idleWatcher_);
  }
  endQuietly(idle);
  // Its stream has ended (here, or in idleEnded), so it is on its way out.
  if (watcher.joinable()) watcher.join();
  if (server_) {
    {
      std::lock_guard guard(lock_);
      activeClient_ = nullptr;
    }
    try {
      server_->disconnect();
    } catch (...) {
    }
    server_.reset();
  }
  selectedPath_.reset();
}

void AccountSession::refreshFolders(imap::ImapClient& client) {
  auto listed = client.listMailboxes("*");
  std::optional<std::string> listedDelimiter;
  for (const auto& mailbox : listed) {
    if (mailbox.delimiter && *mailbox.delimiter != '\0') {
      listedDelimiter = std::string(1, *mailbox.delimiter);
      break;
    }
  }
  const std::string delimiter = listedDelimiter.value_or(delimiter_);
  std::vector<imap::Mailbox> selectable;
  for (const auto& mailbox : listed) {
    if (mailbox.isSelectable()) selectable.push_back(mailbox);
  }
  auto roles = FolderRoles::assign(selectable);
  std::vector<Store::ListedFolder> named;
  for (size_t i = 0; i < selectable.size(); ++i) {
    const auto& mailbox = selectable[i];
    // A mailbox listed without a delimiter has no levels of its own; it is
    // cut like its neighbours, and at both separators when none gave one.
    std::string own = mailbox.delimiter && *mailbox.delimiter != '\0' ? std::string(1, *mailbox.delimiter)
                                                                      : listedDelimiter.value_or("");
    named.push_back({mailbox.name, roles[i], std::move(own)});
  }
  // Everything below judges what the server has by what it listed: the
  // pushes drop changes of folders it lacks, the syncs and jobs pass them
  // by. A listing cut short would make the folders it left out look gone.
  const bool complete = Store::isCompleteListing(named);
  if (!complete) {
    if (!hasCompleteListing_) throw ConnectFailure::other(kIncompleteListing);
    Log::sync().error("the server listed %ld folders without INBOX; the last complete listing stands",
                      static_cast<long>(named.size()));
    // What it did list is there (a folder just made, say); only what it
    // left out is not judged.
    std::erase_if(named, [&](const Store::ListedFolder& folder) { return serverPaths_.count(folder.path) > 0; });
    if (named.empty()) return;
  } else {
    hasCompleteListing_ = true;
    delimiter_ = delimiter;
    folderPrefix_ = folderPrefix(listed, delimiter_);
    serverPaths_.clear();
  }
  for (const auto& folder : named) serverPaths_.insert(folder.path);
  if (complete && sameAsStored(named, folders())) return;  // a full pass lists them all again: no write for nothing
  auto saved = store_->saveListing(account().id, named);
  {
    std::lock_guard guard(lock_);
    folders_ = std::move(saved.folders);
  }
  for (const auto& target : saved.abandonedMoveTargets) {
    notice_("Couldn't move to \u201C" + target.name() + "\u201D: the folder is no longer on the server.");
  }
}

void AccountSession::select(const std::string& path, imap::ImapClient& client) {
  if (selectedPath_ == path) return;
  selectListed(path, client);
  selectedPath_ = path;
}

imap::SelectedMailbox AccountSession::selectListed(const std::string& path, imap::ImapClient& client) {
  try {
    return client.select(path);
  } catch (const imap::ImapError& error) {
    if (error.kind() != imap::ImapError::Kind::selectFailed) throw;
    // "Mailbox doesn't exist": another client renamed or deleted it.
    refreshFolders(client);
    if (!serverPaths_.count(path)) throw FolderGone(path);
    throw;
  }
}

void AccountSession::ensureFolder(FolderRecord& folder, imap::ImapClient& client) {
  if (serverPaths_.count(folder.path)) return;
  const bool placed = folder.role != FolderRole::other && folder.role != FolderRole::inbox && !folderPrefix_.empty() &&
                      !folder.path.starts_with(folderPrefix_);
  if (placed) {
    // Such a server refuses a folder beside its INBOX.
    std::string path = folderPrefix_ + folder.path;
    if (!serverPaths_.count(path)) client.createMailbox(path);
    store_->renameFolder(account().id, folder.path, path, delimiter_);
    folder.path = std::move(path);
  } else {
    client.createMailbox(folder.path);
  }
  serverPaths_.insert(folder.path);
  auto reloaded = store_->folders(account().id);
  std::lock_guard guard(lock_);
  folders_ = std::move(reloaded);
}

void AccountSession::startIdle(imap::ImapClient& client) {
  std::optional<FolderRecord> inbox;
  {
    std::lock_guard guard(lock_);
    if (idleSession_) return;
    for (const auto& folder : folders_) {
      if (folder.role == FolderRole::inbox) {
        inbox = folder;
        break;
      }
    }
  }
  if (!inbox) return;
  // The watcher of an IDLE that ended by itself has finished or is finishing.
  std::thread previous;
  {
    std::lock_guard guard(lock_);
    previous = std::move(idleWatcher_);
  }
  if (previous.joinable()) previous.join();
  std::shared_ptr<imap::IdleSession> idle;
  try {
    idle = client.idle(inbox->path);
  } catch (...) {
    return;
  }
  std::lock_guard guard(lock_);
  std::int64_t generation = ++idleGeneration_;
  idleSession_ = idle;
  auto started = std::chrono::steady_clock::now();
  // The watcher holds no reference to the session: the session joins it
  // before it goes away (closeConnection), so `this` stays valid throughout
  // and the last reference is never dropped, nor the IDLE connection torn
  // down, on a thread nobody waits for.
  idleWatcher_ = std::thread([this, idle, generation, started] {
    while (auto event = idle->next()) {
      if (announcesChange(event->kind)) wake(false);
    }
    idleEnded(generation, std::chrono::steady_clock::now() - started);
  });
}

void AccountSession::idleEnded(std::int64_t generation, Duration duration) {
  std::shared_ptr<imap::IdleSession> idle;
  {
    std::lock_guard guard(lock_);
    if (generation != idleGeneration_) return;
    idle = std::move(idleSession_);
    idleSession_.reset();
  }
  endQuietly(idle);
  if (duration > kIdleWakeMinimum) wake(false);
}

}  // namespace quillmere
