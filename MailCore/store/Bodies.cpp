#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "store/BodyState.h"
#include "store/Store.h"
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
  // The text index rows go in last and in row id order: the index keeps
  // what a write adds in memory only while row ids ascend and no other
  // statement's savepoint comes between; otherwise each message cost an
  // index segment of its own, written and merged again.
  std::vector<const PreparedBody*> byRowID;
  byRowID.reserve(bodies.size());
  for (const auto& prepared : bodies) byRowID.push_back(&prepared);
  std::stable_sort(byRowID.begin(), byRowID.end(), [](const PreparedBody* a, const PreparedBody* b) {
    return a->body.messageRowID < b->body.messageRowID;
  });
  writer().write([&](Connection& c) {
    for (const auto& prepared : bodies) {
      const auto& body = prepared.body;
      c.run("INSERT OR REPLACE INTO body (messageId, text, html) VALUES (?, ?, ?)", body.messageRowID, body.text, body.html);
      c.run("UPDATE message SET bodyState = ?, snippet = ? WHERE id = ?", BodyState::stored, prepared.snippet,
            body.messageRowID);
    }
    for (auto rowID : unavailable) {
      c.run("UPDATE message SET bodyState = ? WHERE id = ?", BodyState::unavailable, rowID);
    }
    for (const auto* prepared : byRowID) {
      c.run("UPDATE message_fts SET body = ? WHERE rowid = ?", prepared->fullText, prepared->body.messageRowID);
    }
  });
}

void Store::markBodyUnavailable(std::int64_t messageRowID) {
  writer().write([&](Connection& c) { c.run("UPDATE message SET bodyState = ? WHERE id = ?", BodyState::unavailable, messageRowID); });
}

}  // namespace quillmere
