// Bodies: the recorded text and HTML parts of up to 20 messages per batch,
// one select and one pipelined fetch per folder.
#include <algorithm>
#include <chrono>
#include <map>

#include "base/ASCII.h"
#include "base/Unicode.h"
#include "engine/AccountSession.h"
#include "engine/StoredPart.h"
#include "net/imap/Decoders.h"
#include "store/Store.h"

namespace quillmere {
namespace {

constexpr int kBatchSize = 20;
constexpr int kBudget = 600;
constexpr std::chrono::seconds kPartFetchLimit{90};
constexpr size_t kLongestHTML = 3'000'000;

std::vector<StoredPart> partsOf(const MessageLocation& location) {
  if (location.bodyParts.empty()) return {};
  try {
    return StoredPart::decodeList(location.bodyParts);
  } catch (...) {
    return {};
  }
}

}  // namespace

void AccountSession::prefetchBodies(imap::ImapClient& client) {
  int budget = kBudget;
  const std::string accountID = account().id;
  while (budget > 0) {
    auto batch = store_->messagesMissingBody(accountID, kBatchSize);
    if (batch.empty()) return;
    for (const auto& [path, locations] : groupedByFolder(batch)) fetchBodies(locations, client);
    serviceWaitingWork(client);
    if (isCancelled()) return;
    budget -= static_cast<int>(batch.size());
  }
}

void AccountSession::fetchBodies(const std::vector<MessageLocation>& locations, imap::ImapClient& client) {
  if (locations.empty()) return;
  const std::string& path = locations.front().folderPath;
  if (!serverPaths_.count(path)) {
    for (const auto& location : locations) store_->markBodyUnavailable(location.rowID);
    return;
  }
  select(path, client);
  // The batch is stored in one write, whatever its messages gave.
  std::vector<FetchedBody> bodies;
  std::vector<std::int64_t> unavailable;
  std::map<std::uint32_t, std::vector<StoredPart>> remembered;
  std::vector<imap::PartRequest> requests;
  for (const auto& location : locations) {
    auto parts = partsOf(location);
    if (parts.empty()) {
      unavailable.push_back(location.rowID);
      continue;
    }
    for (const auto& part : parts) requests.push_back({location.uid, part.section});
    remembered[location.uid] = std::move(parts);
  }
  if (requests.empty()) {
    store_->saveBodies({}, unavailable);
    return;
  }
  auto fetched = client.fetchParts(requests, kPartFetchLimit);

  for (const auto& location : locations) {
    auto parts = remembered.find(location.uid);
    if (parts == remembered.end()) continue;
    auto items = fetched.find(location.uid);
    std::string text;
    std::string html;
    if (items != fetched.end()) {
      for (const auto& part : parts->second) {
        auto item = std::find_if(items->second.begin(), items->second.end(),
                                 [&](const imap::FetchedPart& f) { return f.section == part.section; });
        if (item == items->second.end()) continue;
        std::optional<std::string_view> encoding;
        if (part.encoding) encoding = *part.encoding;
        std::string decoded = imap::decodePartText(item->bytes, part.contentType, encoding).value_or("");
        if (asciiLowercased(part.contentType).find("html") != std::string::npos) {
          html = std::move(decoded);
        } else {
          text = std::move(decoded);
        }
      }
    }
    if (text.empty() && html.empty() && items == fetched.end()) {
      unavailable.push_back(location.rowID);
      continue;
    }
    if (html.size() > kLongestHTML) html = std::string(Unicode::characterPrefix(html, kLongestHTML));
    bodies.push_back({location.rowID, std::move(text), std::move(html)});
  }
  store_->saveBodies(bodies, unavailable);
}

}  // namespace quillmere
