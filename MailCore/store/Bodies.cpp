#include <unicode/brkiter.h>
#include <unicode/unistr.h>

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
  std::string plain = text.empty() ? HTMLText::plainText(html) : text;
  std::string snippet = HTMLText::snippet(plain, kSnippetLength);
  std::string fullText = characterPrefix(plain, kFullTextCharacters);
  writer().write([&](Connection& c) {
    c.run("INSERT OR REPLACE INTO body (messageId, text, html) VALUES (?, ?, ?)", messageRowID, text, html);
    c.run("UPDATE message SET bodyState = ?, snippet = ? WHERE id = ?", BodyState::stored, snippet, messageRowID);
    c.run("UPDATE message_fts SET body = ? WHERE rowid = ?", fullText, messageRowID);
  });
}

void Store::markBodyUnavailable(std::int64_t messageRowID) {
  writer().write([&](Connection& c) { c.run("UPDATE message SET bodyState = ? WHERE id = ?", BodyState::unavailable, messageRowID); });
}

}  // namespace quillmere
