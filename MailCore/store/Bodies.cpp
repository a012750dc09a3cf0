#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/BodyState.h"
#include "store/MultiRowStatement.h"
#include "store/Store.h"
#include "store/TextIndex.h"
#include "text/HTMLText.h"

namespace quillmere {

using sql::Connection;
using sql::Row;

namespace {

constexpr size_t kSnippetLength = 220;
constexpr size_t kFullTextCharacters = 200000;

// The first `count` user-perceived characters of UTF-8 text.
std::string characterPrefix(const std::string& text, size_t count) {
  if (text.size() <= count) return text;  // never more characters than bytes
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return text;
  breaks->setText(unicode);
  int32_t end = breaks->first();
  for (size_t n = 0; n < count; ++n) {
    int32_t next = breaks->next();
    if (next == icu::BreakIterator::DONE) return text;
    end = next;
  }
  std::string prefix;
  unicode.tempSubString(0, end).toUTF8String(prefix);
  return prefix;
}

// The last body given for each row, in the order given: a row given twice
// keeps its later body, as one statement per body would.
std::vector<const PreparedBody*> lastOfEachRow(const std::vector<PreparedBody>& bodies) {
  std::unordered_map<std::int64_t, size_t> last;
  for (size_t i = 0; i < bodies.size(); ++i) last[bodies[i].body.messageRowID] = i;
  std::vector<const PreparedBody*> rows;
  rows.reserve(last.size());
  for (size_t i = 0; i < bodies.size(); ++i) {
    if (last[bodies[i].body.messageRowID] == i) rows.push_back(&bodies[i]);
  }
  return rows;
}

}  // namespace

void Store::saveBody(std::int64_t messageRowID, const std::string& text, const std::string& html) {
  saveBodies({FetchedBody{messageRowID, text, html}});
}

void Store::saveBodies(const std::vector<FetchedBody>& bodies, const std::vector<std::int64_t>& unavailable) {
  std::vector<PreparedBody> prepared;
  prepared.reserve(bodies.size());
  for (const auto& body : bodies) prepared.push_back(prepareBody(body));
  savePreparedBodies(prepared, unavailable);
}

PreparedBody Store::prepareBody(FetchedBody body) {
  std::string plain = body.text.empty() ? HTMLText::plainText(body.html) : body.text;
  std::string snippet = HTMLText::snippet(plain, kSnippetLength);
  std::string fullText = characterPrefix(plain, kFullTextCharacters);
  return {std::move(body), std::move(snippet), std::move(fullText)};
}

void Store::savePreparedBodies(const std::vector<PreparedBody>& bodies, const std::vector<std::int64_t>& unavailable) {
  if (bodies.empty() && unavailable.empty()) return;
  auto rows = lastOfEachRow(bodies);
  // The text index rows go in last and in row id order: the index keeps
  // what a write adds in memory only while row ids ascend and no other
  // statement's savepoint comes between; otherwise each message cost an
  // index segment of its own, written and merged again.
  auto byRowID = rows;
  std::stable_sort(byRowID.begin(), byRowID.end(), [](const PreparedBody* a, const PreparedBody* b) {
    return a->body.messageRowID < b->body.messageRowID;
  });
  // The body keeps a full text of its own only where it is not the text.
  static const MultiRowStatement kBodies("INSERT OR REPLACE INTO body (messageId, text, html, fullText) VALUES ",
                                         "(?, ?, ?, ?)", "");
  static const MultiRowStatement kStates("UPDATE message SET bodyState = ?, snippet = stored.column2 FROM (VALUES ",
                                         "(?, ?)", ") AS stored WHERE message.id = stored.column1");
  writer().write([&](Connection& c) {
    // What the index holds for each row, read before the body changes it.
    std::vector<std::optional<TextIndex::Columns>> indexed;
    indexed.reserve(byRowID.size());
    for (const auto* prepared : byRowID) indexed.push_back(TextIndex::read(c, prepared->body.messageRowID));
    for (size_t first = 0; first < rows.size();) {
      size_t count = MultiRowStatement::nextChunk(rows.size() - first);
      auto chunk = std::span(rows).subspan(first, count);
      c.eachBoundBy(
          kBodies.forRows(count),
          [&](sqlite3_stmt* statement) {
            int at = 1;
            for (const auto* prepared : chunk) {
              c.check(sql::bind(statement, at++, prepared->body.messageRowID));
              c.check(sql::bind(statement, at++, prepared->body.text));
              c.check(sql::bind(statement, at++, prepared->body.html));
              if (prepared->fullText == prepared->body.text) {
                c.check(sql::bind(statement, at++, nullptr));
              } else {
                c.check(sql::bind(statement, at++, prepared->fullText));
              }
            }
          },
          [](const Row&) {});
      c.eachBoundBy(
          kStates.forRows(count),
          [&](sqlite3_stmt* statement) {
            int at = 1;
            c.check(sql::bind(statement, at++, BodyState::stored));
            for (const auto* prepared : chunk) {
              c.check(sql::bind(statement, at++, prepared->body.messageRowID));
              c.check(sql::bind(statement, at++, prepared->snippet));
            }
          },
          [](const Row&) {});
      first += count;
    }
    for (auto rowID : unavailable) {
      c.run("UPDATE message SET bodyState = ? WHERE id = ?", BodyState::unavailable, rowID);
    }
    // A body without its message row is in no index row.
    for (size_t i = 0; i < byRowID.size(); ++i) {
      if (!indexed[i]) continue;
      std::int64_t rowID = byRowID[i]->body.messageRowID;
      TextIndex::remove(c, rowID, *indexed[i]);
      indexed[i]->body = byRowID[i]->fullText;  // what the view now gives
      TextIndex::add(c, rowID, *indexed[i]);
    }
  });
}

void Store::markBodyUnavailable(std::int64_t messageRowID) {
  writer().write([&](Connection& c) { c.run("UPDATE message SET bodyState = ? WHERE id = ?", BodyState::unavailable, messageRowID); });
}

}  // namespace quillmere
