#include "desktop/SearchIndex.h"

#include "store/TextLists.h"
#include "store/sql/Database.h"
#include "store/sql/Migrator.h"
#include "text/SearchQuery.h"

namespace quillmere {

namespace {

// An external-content full-text table over the item rows, kept in step by
// triggers, so replacing or removing one item is a look-up by its key
// rather than a scan of the text table.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS item (
  id INTEGER PRIMARY KEY,
  identifier TEXT NOT NULL UNIQUE,
  domain TEXT NOT NULL,
  contentType TEXT NOT NULL,
  title TEXT NOT NULL,
  contentDescription TEXT NOT NULL,
  authorNames TEXT NOT NULL,
  authorEmails TEXT NOT NULL,
  recipientEmails TEXT NOT NULL,
  created REAL NOT NULL,
  modified REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS item_domain ON item (domain);
CREATE INDEX IF NOT EXISTS item_created ON item (created);
CREATE VIRTUAL TABLE IF NOT EXISTS item_text USING fts5 (
  title, contentDescription, authorNames, authorEmails, recipientEmails,
  content = 'item', content_rowid = 'id', tokenize = 'unicode61 remove_diacritics 2'
);
CREATE TRIGGER IF NOT EXISTS item_added AFTER INSERT ON item BEGIN
  INSERT INTO item_text (rowid, title, contentDescription, authorNames, authorEmails, recipientEmails)
  VALUES (new.id, new.title, new.contentDescription, new.authorNames, new.authorEmails, new.recipientEmails);
END;
CREATE TRIGGER IF NOT EXISTS item_removed AFTER DELETE ON item BEGIN
  INSERT INTO item_text (item_text, rowid, title, contentDescription, authorNames, authorEmails, recipientEmails)
  VALUES ('delete', old.id, old.title, old.contentDescription, old.authorNames, old.authorEmails, old.recipientEmails);
END;
)sql";

// A search typed letter by letter starts with one- and two-letter prefixes,
// which without prefix indexes merge the lists of every word they begin. FTS5
// takes its prefix lengths only when the table is made, so the text table is
// made again and filled from the item rows it indexes.
constexpr const char* kPrefixes = R"sql(
DROP TABLE item_text;
CREATE VIRTUAL TABLE item_text USING fts5 (
  title, contentDescription, authorNames, authorEmails, recipientEmails,
  content = 'item', content_rowid = 'id', tokenize = 'unicode61 remove_diacritics 2', prefix = '1 2'
);
INSERT INTO item_text (item_text) VALUES ('rebuild');
)sql";

sql::Migrator searchIndexMigrator() {
  sql::Migrator migrator;
  migrator.registerMigration("v1", [](sql::Connection& c) { c.execute(kSchema); });
  migrator.registerMigration("v2-prefixes", [](sql::Connection& c) { c.execute(kPrefixes); });
  return migrator;
}

// Ends a write that a stop left unfinished; the transaction rolls back.
struct Stopped {};

}  // namespace

SearchIndex::SearchIndex(const std::optional<std::filesystem::path>& file)
    : database_(file ? sql::Database::openFile(*file) : sql::Database::openInMemory()) {
  searchIndexMigrator().migrate(*database_);
}

SearchIndex::~SearchIndex() = default;

bool SearchIndex::index(const std::vector<SearchItem>& items, std::stop_token stop) {
  if (items.empty()) return true;
  try {
    database_->write([&](sql::Connection& c) {
      for (const auto& item : items) {
        if (stop.stop_requested()) throw Stopped{};
        c.run("DELETE FROM item WHERE identifier = ?", item.identifier);
        c.run(
            "INSERT INTO item (identifier, domain, contentType, title, contentDescription, authorNames, authorEmails, "
            "recipientEmails, created, modified) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            item.identifier, item.domain, item.contentType, item.title, item.contentDescription,
            joined(item.authorNames, "\n"), joined(item.authorEmails, "\n"), joined(item.recipientEmails, "\n"),
            item.created.secondsSince1970, item.modified.secondsSince1970);
      }
    });
  } catch (const Stopped&) {
    return false;
  }
  return true;
}

void SearchIndex::removeItems(const std::string& domain) {
  database_->write([&](sql::Connection& c) { c.run("DELETE FROM item WHERE domain = ?", domain); });
}

void SearchIndex::removeAll() {
  database_->write([](sql::Connection& c) { c.run("DELETE FROM item"); });
}

size_t SearchIndex::count() {
  return database_->read([](sql::Connection& c) { return c.int64("SELECT COUNT(*) FROM item").value_or(0); });
}

std::vector<SearchItem> SearchIndex::items() {
  return database_->read([](sql::Connection& c) {
    return c.all<SearchItem>(
        "SELECT identifier, domain, contentType, title, contentDescription, authorNames, authorEmails, "
        "recipientEmails, created, modified FROM item ORDER BY id",
        [](const sql::Row& row) {
          return SearchItem{row.text(0),
                            row.text(1),
                            row.text(2),
                            row.text(3),
                            row.text(4),
                            splitDroppingEmpty(row.text(5), '\n'),
                            splitDroppingEmpty(row.text(6), '\n'),
                            splitDroppingEmpty(row.text(7), '\n'),
                            Date::fromUnix(row.real(8)),
                            Date::fromUnix(row.real(9))};
        });
  });
}

std::vector<SearchHit> SearchIndex::search(const std::vector<std::string>& terms, int limit) {
  // Each term becomes a quoted prefix phrase, so nothing the user types is
  // read as FTS5 syntax.
  std::string match;
  for (const auto& term : terms) {
    auto phrase = SearchQuery::ftsPhrase(term);
    if (!phrase) continue;
    if (!match.empty()) match += " AND ";
    match += *phrase;
  }
  if (match.empty()) return {};
  return database_->read([&](sql::Connection& c) {
    return c.all<SearchHit>(
        "SELECT i.identifier, i.title, i.contentDescription FROM item_text t JOIN item i ON i.id = t.rowid\n"
        "WHERE item_text MATCH ? ORDER BY i.created DESC LIMIT ?",
        [](const sql::Row& row) { return SearchHit{row.text(0), row.text(1), row.text(2)}; }, match, limit);
  });
}

std::vector<SearchHit> SearchIndex::hits(const std::vector<std::string>& identifiers) {
  return database_->read([&](sql::Connection& c) {
    std::vector<SearchHit> found;
    for (const auto& identifier : identifiers) {
      c.each(
          "SELECT identifier, title, contentDescription FROM item WHERE identifier = ?",
          [&](const sql::Row& row) { found.push_back({row.text(0), row.text(1), row.text(2)}); }, identifier);
    }
    return found;
  });
}

}  // namespace quillmere
