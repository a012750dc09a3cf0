// The body writer alone, the floor under the body prefetch: the headers of
// realistic messages stored, then their bodies saved as the prefetch saves
// them, with no server and no decoding in the timed part. The bodies are
// decoded and made ready (Store::prepareBody) ahead; the timed part queues
// them to a BodyWriter in the prefetch's batches of 20, newest first, and
// the writer writes what is queued in one commit, as it does for the
// prefetch. Prints bodies per second and the time per 10,000 bodies with
// its parts (body and message rows, full-text update, commit), fastest of 3,
// beside the same statements and commits on a bare SQLite connection (no
// writer threads, no statement cache, SQLite's own checkpoints): what the
// stored form itself costs.
//
// Usage: bench_StoreBodies [messages] [raw-rate]
//   raw-rate: bench_engine_sync's raw BODY.PEEK[] fetch rate (messages/s) to
//   set the floor beside; by default the one measured on a quiet machine.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/RealisticMail.h"
#include "engine/BodyWriter.h"
#include "engine/StoredPart.h"
#include "net/imap/Decoders.h"
#include "store/BodyState.h"
#include "store/MultiRowStatement.h"
#include "store/Store.h"
#include "tests/support/TempDir.h"

using namespace quillmere;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 3;
constexpr size_t kPrefetchBatch = 20;   // messages per fetch burst of the prefetch
constexpr size_t kHeaderBatch = 1000;   // the backfill's window
constexpr double kQuietRawRate = 28773;  // bench_engine_sync, 10,000 messages, quiet main
const std::string kAccount = "bench";

double seconds(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

IncomingHeader headerOf(int n) {
  bench::RealisticMail mail(n);
  IncomingHeader header;
  header.uid = static_cast<std::uint32_t>(n);
  header.messageID = mail.messageID;
  header.inReplyTo = mail.inReplyTo;
  if (mail.inReplyTo) header.references = {*mail.inReplyTo};
  header.subject = mail.subject;
  header.from = {"Sender " + std::to_string(mail.sender), "sender" + std::to_string(mail.sender) + "@example.com"};
  header.to = {{"Alice", "alice@example.com"}};
  header.date = Date::fromUnix(1'797'152'400);  // 13 Dec 2026 09:00 UTC, as the raw Date header
  header.seen = true;
  std::vector<StoredPart> parts;
  if (mail.htmlOnly) {
    parts.push_back({"1", "text/html", mail.base64 ? "base64" : "quoted-printable"});
  } else {
    std::string prefix = mail.attachment.empty() ? "" : "1.";
    parts.push_back({prefix + "2", "text/html", mail.base64 ? "base64" : "quoted-printable"});
    parts.push_back({prefix + "1", "text/plain", mail.base64 ? "base64" : "quoted-printable"});
  }
  header.bodyParts = StoredPart::encodeList(parts);
  header.size = static_cast<std::int64_t>(mail.raw().size());
  if (!mail.attachment.empty()) {
    AttachmentInfo attachment;
    attachment.section = "2";
    attachment.filename = n % 12 == 3 ? "report.pdf" : "photo.png";
    attachment.mimeType = n % 12 == 3 ? "application/pdf" : "image/png";
    attachment.size = static_cast<std::int64_t>(mail.attachment.size());
    attachment.encoding = "base64";
    header.attachments.push_back(attachment);
  }
  return header;
}

// The body as the prefetch decodes it: each part read in its charset.
FetchedBody bodyOf(int n, std::int64_t rowID) {
  bench::RealisticMail mail(n);
  FetchedBody body{rowID, {}, {}};
  if (!mail.htmlOnly) body.text = imap::decodePartText(mail.text, mail.textContentType(), std::nullopt).value_or("");
  body.html = imap::decodePartText(mail.html, mail.htmlContentType(), std::nullopt).value_or("");
  return body;
}

// Statement time of the writer connection by kind, from SQLite's profile.
// The full-text table runs statements of its own on its shadow tables
// inside ours; they are counted apart, as parts of the time of ours.
struct Profile {
  double rows = 0;      // body and message rows
  double fullText = 0;  // the full-text update
  double commit = 0;
  double other = 0;     // BEGIN and the like
  int commits = 0;
  double contentRows = 0;  // within: the full-text table's row sizes
  double indexData = 0;    // within: index segments written and merged
};

int profileStatement(unsigned, void* context, void* statement, void* nanoseconds) {
  auto* profile = static_cast<Profile*>(context);
  std::string_view text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  double spent = static_cast<double>(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e9;
  if (text.find("'message_fts_docsize'") != std::string_view::npos || text.find("FROM 'main'.'message_text'") != std::string_view::npos) {
    profile->contentRows += spent;
  } else if (text.find("'message_fts_") != std::string_view::npos) {
    profile->indexData += spent;
  } else if (text.find("'main'.") != std::string_view::npos) {
    // the table's other bookkeeping, within our statements
  } else if (text.starts_with("INSERT INTO message_fts") ||
             text.starts_with("SELECT subject, sender, recipients, body FROM message_text")) {
    profile->fullText += spent;
  } else if (text.starts_with("INSERT OR REPLACE INTO body") || text.starts_with("UPDATE message")) {
    profile->rows += spent;
  } else if (text.starts_with("COMMIT")) {
    profile->commit += spent;
    ++profile->commits;
  } else {
    profile->other += spent;
  }
  return 0;
}

struct Run {
  double wall = 0;
  size_t bodies = 0;
  Profile profile;
};

// A new store holding the headers, and the bodies made ready in the
// prefetch's order (newest first) and batches.
struct Filled {
  testing::TempDir dir{"quillmere-bench"};
  std::filesystem::path path = dir / "mail.sqlite";
  std::vector<std::vector<PreparedBody>> batches;
};

std::unique_ptr<Filled> filled(int messages) {
  auto made = std::make_unique<Filled>();
  Store store(made->path);
  auto folder = store.saveFolders(kAccount, {{"INBOX", FolderRole::inbox}}).front().id;
  std::vector<IncomingHeader> headers;
  for (int n = 1; n <= messages; ++n) {
    headers.push_back(headerOf(n));
    if (headers.size() == kHeaderBatch || n == messages) {
      store.insertHeaders(headers, kAccount, folder);
      headers.clear();
    }
  }
  for (const auto& location : store.messagesMissingBody(kAccount, messages)) {
    if (made->batches.empty() || made->batches.back().size() == kPrefetchBatch) made->batches.emplace_back();
    made->batches.back().push_back(Store::prepareBody(bodyOf(static_cast<int>(location.uid), location.rowID)));
  }
  return made;
}

Run saveBodies(int messages) {
  auto bodies = filled(messages);
  Store store(bodies->path);
  auto& batches = bodies->batches;
  Run run;
  store.writer().write([&](sql::Connection& c) { sqlite3_trace_v2(c.handle(), SQLITE_TRACE_PROFILE, profileStatement, &run.profile); });
  run.profile = {};
  auto start = SteadyClock::now();
  {
    BodyWriter writer(store);
    for (auto& batch : batches) {
      run.bodies += batch.size();
      writer.save(std::move(batch), {});
    }
    writer.finish();
  }
  run.wall = seconds(start);
  store.writer().write([](sql::Connection& c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); });
  if (!store.messagesMissingBody(kAccount, 1).empty()) {
    std::fprintf(stderr, "bodies left unsaved\n");
    std::exit(1);
  }
  return run;
}

void check(sqlite3* db, int code) {
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

// The writer's statements, one prepared statement per text.
class BareStatements {
 public:
  explicit BareStatements(sqlite3* db) : db_(db) {}
  ~BareStatements() {
    for (auto& [text, statement] : statements_) sqlite3_finalize(statement);
  }
  sqlite3_stmt* operator()(const std::string& text) {
    auto& statement = statements_[text];
    if (!statement) check(db_, sqlite3_prepare_v3(db_, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
    return statement;
  }
  void step(sqlite3_stmt* statement) {
    check(db_, sqlite3_step(statement));
    sqlite3_reset(statement);
  }

 private:
  sqlite3* db_;
  std::map<std::string, sqlite3_stmt*> statements_;
};

void bindText(sqlite3_stmt* s, int i, const std::string& text) {
  sqlite3_bind_text64(s, i, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// The same rows in commits of `perCommit` bodies through the same statements
// as Store::savePreparedBodies, on one bare connection: with SQLite's
// defaults (its checkpoints run on the writer), or with the store's page
// cache and no checkpoint at all (the statements and commits alone).
double bareSave(int messages, size_t perCommit, bool defaults) {
  auto bodies = filled(messages);
  std::vector<const PreparedBody*> all;
  for (const auto& batch : bodies->batches) {
    for (const auto& body : batch) all.push_back(&body);
  }
  sqlite3* db = nullptr;
  sqlite3_open(bodies->path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
  if (!defaults) sqlite3_exec(db, "PRAGMA cache_size = -32768; PRAGMA wal_autocheckpoint = 0;", nullptr, nullptr, nullptr);
  static const MultiRowStatement kBodies("INSERT OR REPLACE INTO body (messageId, text, html, fullText) VALUES ",
                                         "(?, ?, ?, ?)", "");
  static const MultiRowStatement kStates("UPDATE message SET bodyState = ?, snippet = stored.column2 FROM (VALUES ",
                                         "(?, ?)", ") AS stored WHERE message.id = stored.column1");
  auto start = SteadyClock::now();
  {
    BareStatements statements(db);
    for (size_t first = 0; first < all.size(); first += perCommit) {
      std::vector<const PreparedBody*> rows(all.begin() + static_cast<std::ptrdiff_t>(first),
                                            all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), first + perCommit)));
      check(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
      std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->body.messageRowID < b->body.messageRowID; });
      std::vector<std::array<std::string, 4>> indexed;
      sqlite3_stmt* read = statements("SELECT subject, sender, recipients, body FROM message_text WHERE id = ?");
      for (const auto* row : rows) {
        sqlite3_bind_int64(read, 1, row->body.messageRowID);
        auto& columns = indexed.emplace_back();
        if (sqlite3_step(read) == SQLITE_ROW) {
          for (int k = 0; k < 4; ++k) columns[static_cast<size_t>(k)] = reinterpret_cast<const char*>(sqlite3_column_text(read, k));
        }
        sqlite3_reset(read);
      }
      for (size_t at = 0; at < rows.size();) {
        size_t count = MultiRowStatement::nextChunk(rows.size() - at);
        sqlite3_stmt* insert = statements(kBodies.forRows(count));
        sqlite3_stmt* update = statements(kStates.forRows(count));
        int i = 1, j = 1;
        sqlite3_bind_int(update, j++, BodyState::stored);
        for (size_t k = at; k < at + count; ++k) {
          sqlite3_bind_int64(insert, i++, rows[k]->body.messageRowID);
          bindText(insert, i++, rows[k]->body.text);
          bindText(insert, i++, rows[k]->body.html);
          if (rows[k]->fullText == rows[k]->body.text) {
            sqlite3_bind_null(insert, i++);
          } else {
            bindText(insert, i++, rows[k]->fullText);
          }
          sqlite3_bind_int64(update, j++, rows[k]->body.messageRowID);
          bindText(update, j++, rows[k]->snippet);
        }
        statements.step(insert);
        statements.step(update);
        at += count;
      }
      sqlite3_stmt* remove = statements(
          "INSERT INTO message_fts (message_fts, rowid, subject, sender, recipients, body) VALUES ('delete', ?, ?, ?, ?, ?)");
      sqlite3_stmt* add = statements("INSERT INTO message_fts (rowid, subject, sender, recipients, body) VALUES (?, ?, ?, ?, ?)");
      for (size_t k = 0; k < rows.size(); ++k) {
        auto& columns = indexed[k];
        for (sqlite3_stmt* statement : {remove, add}) {
          sqlite3_bind_int64(statement, 1, rows[k]->body.messageRowID);
          for (int c = 0; c < 4; ++c) bindText(statement, c + 2, columns[static_cast<size_t>(c)]);
          statements.step(statement);
          columns[3] = rows[k]->fullText;
        }
      }
      check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    }
  }
  double took = seconds(start);
  sqlite3_close(db);
  return took * 10000.0 / static_cast<double>(all.size());
}

}  // namespace

int main(int argc, char** argv) {
  int messages = argc > 1 ? std::atoi(argv[1]) : 10000;
  double rawRate = argc > 2 ? std::atof(argv[2]) : kQuietRawRate;
  std::vector<Run> runs;
  for (int i = 0; i < kRuns; ++i) runs.push_back(saveBodies(messages));
  const Run& best = *std::min_element(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.wall < b.wall; });

  const auto& p = best.profile;
  double per10k = 10000.0 / static_cast<double>(best.bodies);
  double statements = p.rows + p.fullText + p.commit + p.other;
  double rate = static_cast<double>(best.bodies) / best.wall;
  std::printf("body writer: %zu bodies in %.3f s = %.0f/s, %.1f bodies per commit (fastest of %d)\n", best.bodies,
              best.wall, rate, static_cast<double>(best.bodies) / std::max(1, p.commits), kRuns);
  std::printf("per 10,000 bodies: %.3f s = rows %.3f + full-text update %.3f + commit %.3f + other statements %.3f"
              " + between statements %.3f\n",
              best.wall * per10k, p.rows * per10k, p.fullText * per10k, p.commit * per10k, p.other * per10k,
              (best.wall - statements) * per10k);
  std::printf("  within the full-text update and commit: the table's row sizes %.3f, index "
              "segments %.3f\n",
              p.contentRows * per10k, p.indexData * per10k);
  size_t perCommit = static_cast<size_t>(std::lround(static_cast<double>(best.bodies) / std::max(1, p.commits)));
  for (bool defaults : {true, false}) {
    std::vector<double> bare;
    for (int i = 0; i < kRuns; ++i) bare.push_back(bareSave(messages, perCommit, defaults));
    std::printf("bare SQLite, the same statements in commits of %zu, %s: %.3f s per 10,000 bodies (fastest of %d)\n",
                perCommit, defaults ? "its default cache and checkpoints" : "the store's cache, no checkpoint",
                *std::min_element(bare.begin(), bare.end()), kRuns);
  }
  std::printf("floor of the prefetch: %.0f %% of a raw BODY.PEEK[] fetch at %.0f/s; 50 %% needs at most %.3f s per "
              "10,000 for the whole prefetch\n",
              100 * rate / rawRate, rawRate, 2 * 10000 / rawRate);
}
