// Bodies: the recorded text and HTML parts of up to 20 messages per batch,
// one select and one pipelined fetch per folder. The prefetch keeps the
// server, the loop and the store busy at once: the next batch's fetch is on
// the wire while the answers of the last are read, and the writer's threads
// decode and store them.
#include <algorithm>
#include <chrono>
#include <deque>
#include <map>

#include "base/ASCII.h"
#include "base/Unicode.h"
#include "engine/AccountSession.h"
#include "engine/BodyWriter.h"
#include "engine/StoredPart.h"
#include "net/imap/Decoders.h"
#include "store/Store.h"

namespace quillmere {
namespace {

constexpr size_t kBatchSize = 20;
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

// The parts to fetch of one folder's messages; those without parts are
// unavailable.
struct BodyRequest {
  std::string path;
  std::vector<MessageLocation> locations;  // with parts
  std::map<std::uint32_t, std::vector<StoredPart>> parts;
  std::vector<imap::PartRequest> requests;
  std::vector<std::int64_t> unavailable;
};

BodyRequest requestFor(const std::vector<MessageLocation>& locations) {
  BodyRequest request;
  request.path = locations.front().folderPath;
  for (const auto& location : locations) {
    auto parts = partsOf(location);
    if (parts.empty()) {
      request.unavailable.push_back(location.rowID);
      continue;
    }
    for (const auto& part : parts) request.requests.push_back({location.uid, part.section});
    request.parts[location.uid] = std::move(parts);
    request.locations.push_back(location);
  }
  return request;
}

// The bodies the fetched parts give; a message the server sent nothing for
// is unavailable.
void takeBodies(const BodyRequest& request, std::map<std::uint32_t, std::vector<imap::FetchedPart>>& fetched,
                std::vector<FetchedBody>& bodies, std::vector<std::int64_t>& unavailable) {
  for (const auto& location : request.locations) {
    const auto& parts = request.parts.at(location.uid);
    auto items = fetched.find(location.uid);
    if (items == fetched.end()) {
      unavailable.push_back(location.rowID);
      continue;
    }
    std::string text;
    std::string html;
    for (const auto& part : parts) {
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
    if (html.size() > kLongestHTML) html = std::string(Unicode::characterPrefix(html, kLongestHTML));
    bodies.push_back({location.rowID, std::move(text), std::move(html)});
  }
}

}  // namespace

void AccountSession::prefetchBodies(imap::ImapClient& client) {
  BodyWriter writer(*store_);
  std::deque<BodyRequest> onWire;  // sent, answers not yet read
  auto receiveOldest = [&] {
    BodyRequest sent = std::move(onWire.front());
    onWire.pop_front();
    auto fetched = client.receiveParts();
    std::vector<std::int64_t> rows = sent.unavailable;
    for (const auto& location : sent.locations) rows.push_back(location.rowID);
    // Decoding and the text work run on the writer's preparing thread: the
    // loop only reads answers, and the next burst's are read meanwhile.
    writer.save(std::move(rows), [sent = std::move(sent), fetched = std::move(fetched)]() mutable {
      BodyWriter::Batch batch;
      std::vector<FetchedBody> bodies;
      takeBodies(sent, fetched, bodies, sent.unavailable);
      batch.bodies.reserve(bodies.size());
      for (auto& body : bodies) batch.bodies.push_back(Store::prepareBody(std::move(body)));
      batch.unavailable = std::move(sent.unavailable);
      return batch;
    });
  };
  auto receiveAll = [&] {
    while (!onWire.empty()) receiveOldest();
  };
  // The newest messages missing a body that are neither on the wire nor
  // waiting to be stored. The writer's rows are read first: one that has
  // left them is committed, so the store no longer lists it as missing.
  auto nextBatch = [&](const std::string& accountID) {
    auto busy = writer.pending();
    for (const auto& request : onWire) {
      for (const auto& location : request.locations) busy.insert(location.rowID);
    }
    auto batch = store_->messagesMissingBody(accountID, static_cast<int>(kBatchSize + busy.size()));
    std::erase_if(batch, [&](const MessageLocation& location) { return busy.count(location.rowID) > 0; });
    if (batch.size() > kBatchSize) batch.resize(kBatchSize);
    return batch;
  };

  int budget = kBudget;
  const std::string accountID = account().id;
  while (budget > 0) {
    auto batch = nextBatch(accountID);
    if (batch.empty()) break;
    for (const auto& [path, locations] : groupedByFolder(batch)) {
      if (!onWire.empty() && onWire.back().path != path) receiveAll();  // before selecting another folder
      if (!serverPaths_.count(path)) {
        std::vector<std::int64_t> gone;
        for (const auto& location : locations) gone.push_back(location.rowID);
        writer.save({}, std::move(gone));
        continue;
      }
      auto request = requestFor(locations);
      if (request.requests.empty()) {
        writer.save({}, std::move(request.unavailable));
        continue;
      }
      select(path, client);
      client.sendParts(request.requests, kPartFetchLimit);
      onWire.push_back(std::move(request));
      // One burst waits on the wire while the one before it is handled.
      while (onWire.size() > 1) receiveOldest();
    }
    // A job or a body the user opened waits for at most this batch.
    if (hasWaitingWork()) {
      receiveAll();
      serviceWaitingWork(client);
    }
    if (isCancelled()) break;
    budget -= static_cast<int>(batch.size());
  }
  if (!isCancelled()) receiveAll();
  writer.finish();
}

void AccountSession::fetchBodies(const std::vector<MessageLocation>& locations, imap::ImapClient& client) {
  if (locations.empty()) return;
  const std::string& path = locations.front().folderPath;
  if (!serverPaths_.count(path)) {
    for (const auto& location : locations) store_->markBodyUnavailable(location.rowID);
    return;
  }
  select(path, client);
  auto request = requestFor(locations);
  // The batch is stored in one write, whatever its messages gave.
  std::vector<FetchedBody> bodies;
  if (!request.requests.empty()) {
    auto fetched = client.fetchParts(request.requests, kPartFetchLimit);
    takeBodies(request, fetched, bodies, request.unavailable);
  }
  store_->saveBodies(bodies, request.unavailable);
}

}  // namespace quillmere
