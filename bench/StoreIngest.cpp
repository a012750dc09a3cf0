// Header ingest into a new mail file: Store::insertHeaders against a bare
// SQLite insert of the same message, ref and full-text rows (one prepared
// statement each, one transaction per batch of 400).
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "model/JSON.h"
#include "store/Store.h"
#include "tests/support/MailGenerator.h"
#include "tests/support/TempDir.h"

using namespace quillmere;

namespace {

constexpr int kMessages = 100'000;
// 100,000 headers in steps of 400 make 250 transactions on each side. Both loops use this
// constant, so the two rates carry the same commit overhead per header.
constexpr int kBatch = 400;

double seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Accepts the success code of a prepare as well as DONE and ROW from a step. Anything else ends
// the process with status 1, so a failed insert never turns into a printed rate. Call it right
// after the SQLite call, because sqlite3_errmsg describes the connection's most recent one.
void check(sqlite3* db, int code) {
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once. Callers pass temporaries such as the
// result of encodeJSON, which are gone before sqlite3_step runs.
void bindText(sqlite3_stmt* s, int i, const std::string& text) { sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT); }

std::string recipients(const IncomingHeader& h) {
  std::string text;
  for (const auto* list : {&h.to, &h.cc}) {
    for (const auto& a : *list) text += (text.empty() ? "" : " ") + a.name + " " + a.email;
  }
  return text;
}

// Rows per second for the plain inserts. The clock starts once the statements are prepared and
// stops before they are finalized, so only binding, stepping and transactions count.
double bareRate(const std::filesystem::path& path, const std::vector<IncomingHeader>& headers) {
  { Store create(path); }  // the same schema and indexes
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // The synchronous setting belongs to a connection, not to the file, so it has to be set on this
  // one. With WAL, NORMAL leaves out the sync at each commit.
  sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
  sqlite3_stmt *message = nullptr, *ref = nullptr, *fts = nullptr;
  // The bind indexes 1 to 24 below follow this column order; adding or moving a column means
  // renumbering them.
  check(db, sqlite3_prepare_v2(db,
                               "INSERT INTO message (accountId, folderId, uid, messageId, inReplyTo, refs, threadKey, subject, "
                               "fromName, fromEmail, toJSON, ccJSON, replyTo, date, seen, flagged, answered, draft, hasAttachment, "
                               "size, attachmentsJSON, bodyParts, listUnsubscribe, automated) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                               -1, &message, nullptr));
  // OR IGNORE lets a repeated id pass as a successful step, for instance when inReplyTo also
  // appears among the references.
  check(db, sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO ref (accountId, refId, threadKey) VALUES (?, ?, ?)", -1, &ref, nullptr));
  check(db, sqlite3_prepare_v2(db, "INSERT INTO message_fts (rowid, subject, sender, recipients, body) VALUES (?, ?, ?, ?, '')", -1,
                               &fts, nullptr));
  auto start = std::chrono::steady_clock::now();
  for (size_t first = 0; first < headers.size(); first += kBatch) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (size_t i = first; i < std::min(headers.size(), first + kBatch); ++i) {
      const auto& h = headers[i];
      // References [a, b] give the key a; a message without references uses its own id. Replies
      // whose references start with that id therefore share its key. inReplyTo plays no part in
      // the choice.
      std::string key = h.references.empty() ? h.messageID : h.references.front();
      std::string refs;
      for (const auto& r : h.references) refs += (refs.empty() ? "" : " ") + r;
      sqlite3_bind_text(message, 1, "acct-1", -1, SQLITE_STATIC);
      sqlite3_bind_int64(message, 2, 1);
      sqlite3_bind_int64(message, 3, h.uid);
      bindText(message, 4, h.messageID);
      bindText(message, 5, h.inReplyTo.value_or(""));
      bindText(message, 6, refs);
      bindText(message, 7, key);
      bindText(message, 8, h.subject);
      bindText(message, 9, h.from.name);
      bindText(message, 10, h.from.email);
      bindText(message, 11, encodeJSON(h.to));
      bindText(message, 12, encodeJSON(h.cc));
      bindText(message, 13, h.replyTo);
      sqlite3_bind_double(message, 14, h.date.secondsSince1970);
      sqlite3_bind_int(message, 15, h.seen);
      sqlite3_bind_int(message, 16, h.flagged);
      sqlite3_bind_int(message, 17, h.answered);
      sqlite3_bind_int(message, 18, h.draft);
      sqlite3_bind_int(message, 19, !h.attachments.empty());
      sqlite3_bind_int64(message, 20, h.size);
      bindText(message, 21, encodeJSON(h.attachments));
      sqlite3_bind_null(message, 22);
      bindText(message, 23, h.listUnsubscribe);
      sqlite3_bind_int(message, 24, !h.listUnsubscribe.empty());
      check(db, sqlite3_step(message));
      // A stepped statement must be reset before it can be bound again. Reset keeps the old
      // bindings, so each pass sets all 24 values.
      sqlite3_reset(message);
      auto addRef = [&](const std::string& id) {
        sqlite3_bind_text(ref, 1, "acct-1", -1, SQLITE_STATIC);
        bindText(ref, 2, id);
        bindText(ref, 3, key);
        check(db, sqlite3_step(ref));
        sqlite3_reset(ref);
      };
      for (const auto& r : h.references) addRef(r);
      if (h.inReplyTo) addRef(*h.inReplyTo);
      addRef(h.messageID);
      sqlite3_bind_int64(fts, 1, sqlite3_last_insert_rowid(db));
      bindText(fts, 2, h.subject);
      bindText(fts, 3, h.from.name + " " + h.from.email);
      bindText(fts, 4, recipients(h));
      check(db, sqlite3_step(fts));
      sqlite3_reset(fts);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  double rate = static_cast<double>(headers.size()) / seconds(start);
  // sqlite3_close refuses to close a connection that still has unfinalized statements, so these go
  // first.
  sqlite3_finalize(message);
  sqlite3_finalize(ref);
  sqlite3_finalize(fts);
  sqlite3_close(db);
  return rate;
}

}  // namespace

int main() {
  testing::MailGenerator generator(7, 1);
  std::vector<IncomingHeader> headers;
  size_t references = 0;
  for (auto& message : generator.next(kMessages)) {
    // Uids run from 1, as the size is read before the push. This and the reference count must come
    // before the header is moved away.
    message.header.uid = static_cast<std::uint32_t>(headers.size() + 1);
    references += message.header.references.size();
    headers.push_back(std::move(message.header));
  }
  std::printf("headers: %d, References ids per header: %.2f, batch: %d\n", kMessages,
              static_cast<double>(references) / kMessages, kBatch);

  testing::TempDir dir("quillmere-bench");
  double storeRate = 0;
  {
    // This block closes the Store before the bare run starts, so the two are never open together.
    Store store(dir / "store.sqlite");
    auto folder = store.saveFolders("acct-1", {{"INBOX", FolderRole::inbox}}).front().id;
    auto start = std::chrono::steady_clock::now();
    int inserted = 0;
    for (size_t first = 0; first < headers.size(); first += kBatch) {
      // Copying the batch falls inside the timed span and counts towards the Store's rate.
      std::vector<IncomingHeader> batch(headers.begin() + static_cast<long>(first),
                                        headers.begin() + static_cast<long>(std::min(headers.size(), first + kBatch)));
      inserted += store.insertHeaders(batch, "acct-1", folder);
    }
    // Divides the count insertHeaders returned, not the number of headers handed in.
    storeRate = inserted / seconds(start);
  }
  double bare = bareRate(dir / "bare.sqlite", headers);
  std::printf("Store::insertHeaders: %8.0f headers/s\n", storeRate);
  std::printf("bare SQLite inserts:  %8.0f headers/s\n", bare);
  // 30,000 against 60,000 headers/s prints 0.50: twice the time per header. A ratio under the goal
  // is only printed and does not change the exit status.
  std::printf("ratio: %.2f (goal: at least 0.50)\n", storeRate / bare);
}
