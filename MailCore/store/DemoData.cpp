#include "store/DemoData.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "model/Error.h"
#include "store/DemoTemplates.h"
#include "store/SplitMix64.h"
#include "store/Store.h"

namespace quillmere {
namespace {

constexpr std::uint64_t kSeed = 42;
constexpr double kNewestAge = 240;
constexpr double kReplyDelay = 1500;
constexpr std::string_view kMessageIDDomain = "demo.quillmere.app";

const std::array<std::pair<const char*, FolderRole>, 6> kFolders = {{
    {"INBOX", FolderRole::inbox},
    {"Sent", FolderRole::sent},
    {"Drafts", FolderRole::drafts},
    {"Archive", FolderRole::archive},
    {"Trash", FolderRole::trash},
    {"Junk", FolderRole::junk},
}};

Account demoAccount(const char* id, const char* name, Provider provider, int colorIndex, const char* address) {
  constexpr const char* kHost = "mail.demo.invalid";  // .invalid never resolves
  return Account::make(id, name, address, std::string(DemoTemplates::kUserName), provider, colorIndex, kHost, 993,
                       ConnectionSecurity::tls, kHost, 465, ConnectionSecurity::tls, std::nullopt, AuthKind::password,
                       "");
}

FolderRole roleFor(int j, std::uint64_t p) {
  if (j < 14 || p < 72) return FolderRole::inbox;
  if (p < 76) return FolderRole::drafts;
  if (p < 86) return FolderRole::sent;
  if (p < 97) return FolderRole::archive;
  return FolderRole::trash;
}

std::string demoMessageID(int j, std::string_view suffix = "") {
  return "<demo-" + std::to_string(j) + std::string(suffix) + "@" + std::string(kMessageIDDomain) + ">";
}

struct DemoBody {
  std::int64_t folderID;
  std::uint32_t uid;
  std::string_view text;
};

// Per account index, the folder id of each role.
using FolderIDs = std::vector<std::map<FolderRole, std::int64_t>>;

FolderIDs saveAccountsAndFolders(Store& store) {
  FolderIDs ids;
  std::vector<std::pair<std::string, FolderRole>> folders;
  for (const auto& [path, role] : kFolders) folders.emplace_back(path, role);
  for (const auto& account : DemoData::accounts()) {
    store.saveAccount(account);
    auto& roles = ids.emplace_back();
    for (const auto& folder : store.saveFolders(account.id, folders)) {
      if (!roles.contains(folder.role)) roles[folder.role] = folder.id;
    }
  }
  return ids;
}

// Stored as fetched bodies are, so the text index reads what it was given.
void storeBodies(Store& store, const std::vector<DemoBody>& bodies) {
  std::vector<FetchedBody> fetched;
  store.writer().read([&](sql::Connection& c) {
    for (const auto& body : bodies) {
      auto rowID = c.int64("SELECT id FROM message WHERE folderId = ? AND uid = ?", body.folderID, body.uid);
      if (rowID) fetched.push_back({*rowID, std::string(body.text), ""});
    }
  });
  store.saveBodies(fetched);
}

}  // namespace

const std::vector<Account>& DemoData::accounts() {
  static const std::vector<Account> accounts = {
      demoAccount("demo-personal", "Personal", Provider::gmail, 0, "alex.morgan@gmail.com"),
      demoAccount("demo-work", "Work", Provider::gmail, 3, "alex@northwindlabs.com"),
      demoAccount("demo-icloud", "iCloud", Provider::icloud, 5, "alex.morgan@icloud.com"),
      demoAccount("demo-studio", "Studio", Provider::fastmail, 4, "alex@fernandpine.studio"),
  };
  return accounts;
}

void DemoData::seed(Store& store, int count, Date now) {
  if (count < 0 || static_cast<std::uint64_t>(count) * 2 + 10 > std::numeric_limits<std::uint32_t>::max()) {
    throw Error("demo mail count out of range: " + std::to_string(count));
  }
  const auto& accounts = DemoData::accounts();
  const auto& templates = DemoTemplates::all();
  auto folderIDs = saveAccountsAndFolders(store);

  SplitMix64 random(kSeed);
  Date base = now.adding(-kNewestAge);
  auto uidCounter = static_cast<std::uint32_t>(static_cast<std::uint64_t>(count) * 2 + 10);
  std::map<std::pair<size_t, std::int64_t>, std::vector<IncomingHeader>> headers;  // (account, folder)
  std::vector<DemoBody> bodies;
  // Where each generated header went, so that the mail of one sender to one
  // account can be made one conversation once all of it is known.
  struct Placed {
    std::pair<size_t, std::int64_t> list;
    size_t index = 0;
  };
  auto place = [&](size_t accountIndex, std::int64_t folderID, IncomingHeader header) {
    auto& list = headers[{accountIndex, folderID}];
    list.push_back(std::move(header));
    return Placed{{accountIndex, folderID}, list.size() - 1};
  };
  // Per (account, template), newest first: each message and its reply.
  std::map<std::pair<size_t, size_t>, std::vector<std::pair<Placed, std::optional<Placed>>>> occurrences;

  for (int j = 0; j < count; ++j) {
    const size_t templateIndex = j < 12 ? static_cast<size_t>(j) : random.below(12);
    const auto& mailTemplate = templates[templateIndex];
    size_t accountIndex = j < 4 ? static_cast<size_t>(j % 4) : random.below(accounts.size());
    const auto& account = accounts[accountIndex];
    auto role = roleFor(j, random.below(100));
    auto folderID = folderIDs[accountIndex].at(role);

    IncomingHeader header;
    header.messageID = demoMessageID(j);
    header.subject = std::string(mailTemplate.subject);
    header.date = base;
    header.seen = role != FolderRole::inbox || (j >= 5 && random.below(6) != 0);
    if (mailTemplate.attachment) {
      header.attachments.push_back(AttachmentInfo{"2", std::string(*mailTemplate.attachment), "application/octet-stream",
                                                  static_cast<std::int64_t>(40000 + random.below(3960001)),
                                                  std::nullopt, false, std::nullopt});
    }
    header.uid = --uidCounter;
    header.flagged = random.below(14) == 0;
    bool fromUser = role == FolderRole::sent || role == FolderRole::drafts;
    header.from = fromUser ? account.fromAddress() : mailTemplate.sender();
    header.to = {fromUser ? mailTemplate.sender() : account.fromAddress()};
    header.draft = role == FolderRole::drafts;
    const Placed message = place(accountIndex, folderID, header);
    std::optional<Placed> answer;
    bodies.push_back({folderID, header.uid, mailTemplate.body});

    if (mailTemplate.replyable && role == FolderRole::inbox && random.below(2) == 0) {
      auto sentID = folderIDs[accountIndex].at(FolderRole::sent);
      IncomingHeader reply;
      reply.uid = --uidCounter;
      reply.messageID = demoMessageID(j, "-reply");
      reply.inReplyTo = header.messageID;
      reply.references = {header.messageID};
      reply.subject = "Re: " + std::string(mailTemplate.subject);
      reply.from = account.fromAddress();
      reply.to = {mailTemplate.sender()};
      // Answered a while later, but never after now: replies to the newest
      // mail come halfway between it and now.
      reply.date = base.adding(std::min(kReplyDelay, now.secondsSince(base) / 2));
      reply.seen = true;
      answer = place(accountIndex, sentID, reply);
      bodies.push_back({sentID, reply.uid, DemoTemplates::kReplyText});
    }
    occurrences[{accountIndex, templateIndex}].emplace_back(message, answer);

    base = base.adding(-(j <= 13 ? random.inRange(900, 5400) : random.inRange(1800, 36000)));
  }

  // The same mail to the same account again belongs to the conversation it
  // started, as a sender's follow-ups do, instead of listing as a copy of
  // it. Every later message (and reply) names the oldest first, so each
  // joins it whichever folder is stored first.
  auto at = [&](const Placed& placed) -> IncomingHeader& { return headers[placed.list][placed.index]; };
  for (const auto& [key, group] : occurrences) {
    const std::string root = at(group.back().first).messageID;
    for (size_t i = 0; i + 1 < group.size(); ++i) {
      IncomingHeader& message = at(group[i].first);
      message.inReplyTo = root;
      message.references = {root};
      if (group[i].second) at(*group[i].second).references = {root, message.messageID};
    }
  }

  for (const auto& [key, list] : headers) store.insertHeaders(list, accounts[key.first].id, key.second);
  storeBodies(store, bodies);
}

}  // namespace quillmere
