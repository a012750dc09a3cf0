#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "model/Date.h"

namespace quillmere {

namespace sql {
class Database;
}

// One entry of the desktop's search: a stored message as the search shows it.
struct SearchItem {
  std::string identifier;  // unique; a new item with it replaces the old
  std::string domain;      // the group items are removed by (an account id)
  std::string contentType;
  std::string title;
  std::string contentDescription;
  std::vector<std::string> authorNames;
  std::vector<std::string> authorEmails;
  std::vector<std::string> recipientEmails;
  Date created;
  Date modified;

  bool operator==(const SearchItem&) const = default;
};

// What a search found, best match first.
struct SearchHit {
  std::string identifier;
  std::string title;
  std::string description;

  bool operator==(const SearchHit&) const = default;
};

// The application's own search index for the desktop's search: a small
// SQLite file with a full-text table over titles, descriptions, authors and
// recipients. The desktop reaches it through the search provider while the
// application runs. Every call is one transaction; any thread (writes are
// serialised, reads run beside them). Failures throw sql::DatabaseError.
class SearchIndex {
 public:
  static constexpr const char* kFileName = "search-index.sqlite";

  // Opens (creating) the file, or a private index in memory without a path.
  explicit SearchIndex(const std::optional<std::filesystem::path>& file);
  ~SearchIndex();

  // Adds the items, replacing those with the same identifiers. A stop
  // requested on `stop` before the last one is in leaves the index as it was
  // and returns false.
  bool index(const std::vector<SearchItem>& items, std::stop_token stop = {});
  void removeItems(const std::string& domain);
  void removeAll();
  size_t count();
  std::vector<SearchItem> items();  // every item, for checks

  // Items that hold every term (each a prefix of a word, case and accents
  // ignored), newest first. Terms are the user's words, never an
  // expression: quotes, "*", NEAR or parentheses are searched as text. No
  // term with a letter or digit finds nothing.
  std::vector<SearchHit> search(const std::vector<std::string>& terms, int limit);
  // The items' titles and descriptions, in the order of the identifiers;
  // unknown identifiers are left out.
  std::vector<SearchHit> hits(const std::vector<std::string>& identifiers);

 private:
  std::shared_ptr<sql::Database> database_;
};

}  // namespace quillmere
