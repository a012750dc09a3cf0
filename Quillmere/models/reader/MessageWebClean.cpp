// The two cleaning passes of the message page.
//
// Both are stated as regular expressions, and both still decide every match
// with that expression. Run over the whole text, though, a backtracking
// engine turns quadratic on hostile mail: each of thousands of unclosed
// "<script" or "<img" openers searches on to the end of the text for a ">"
// or a closing tag that never comes. So, as the core's HTML-to-text rules
// do, a scan finds the openers and the furthest place a match starting there
// could end (every search remembering where it ended), and the expression
// runs anchored on just that stretch. When an opener cannot match, the
// openers of the same kind that it covers cannot either and are skipped.
// The expression does not check the stretch for broken UTF-16 each time
// (that alone would be quadratic): lone surrogates become U+FFFD first, as
// they would when the page is encoded.
#include <QRegularExpression>
#include <QStringView>

#include <array>
#include <string_view>

#include "models/reader/MessageWebPage.h"

namespace quillmere::MessageWebPage {
namespace {

constexpr qsizetype kNotFound = -1;

// ASCII letters ignore case as the case-insensitive expression does, with
// the two characters outside ASCII that fold onto a letter of our tag names:
// the long s and the Kelvin sign.
bool equalsIgnoringCase(QChar c, char letter) {
  const char16_t u = c.unicode();
  if (u < 0x80) return (u | 0x20) == letter;
  return (letter == 's' && u == 0x017F) || (letter == 'k' && u == 0x212A);
}

bool hasNameAt(QStringView text, qsizetype at, std::string_view name) {
  if (at + qsizetype(name.size()) > text.size()) return false;
  for (size_t k = 0; k < name.size(); ++k) {
    if (!equalsIgnoringCase(text[at + qsizetype(k)], name[k])) return false;
  }
  return true;
}

// A forward-only search that remembers its last answer: asking again from a
// later start that the last answer still covers costs nothing.
class CachedSearch {
 public:
  CachedSearch(QStringView text, QStringView needle) : text_(text), needle_(needle) {}
  qsizetype from(qsizetype start) {
    if (searched_ && start >= lastStart_ && (lastFound_ == kNotFound || lastFound_ >= start)) return lastFound_;
    searched_ = true;
    lastStart_ = start;
    lastFound_ = start > text_.size() ? kNotFound : text_.indexOf(needle_, start, Qt::CaseInsensitive);
    return lastFound_;
  }

 private:
  QStringView text_;
  QStringView needle_;
  bool searched_ = false;
  qsizetype lastStart_ = 0;
  qsizetype lastFound_ = kNotFound;
};

// The text, with every lone surrogate replaced by U+FFFD; shared when there is none.
QString withValidUTF16(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    bool lone = false;
    if (c.isHighSurrogate()) {
      if (i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        ++i;
        continue;
      }
      lone = true;
    } else if (c.isLowSurrogate()) {
      lone = true;
    }
    if (!lone) continue;
    if (out.isNull()) out = text;
    out[i] = QChar::ReplacementCharacter;
  }
  return out.isNull() ? text : out;
}

// The match of `pattern` that starts at `at` and ends by `end`, if any. The
// text must be valid UTF-16.
qsizetype matchLength(const QRegularExpression& pattern, QStringView text, qsizetype at, qsizetype end) {
  const QRegularExpressionMatch match =
      pattern.match(text.sliced(at, end - at), 0, QRegularExpression::NormalMatch,
                    QRegularExpression::AnchorAtOffsetMatchOption | QRegularExpression::DontCheckSubjectStringMatchOption);
  return match.hasMatch() ? match.capturedLength() : 0;
}

// Builds the cleaned text from the kept stretches between removed ones.
class Remover {
 public:
  explicit Remover(QStringView text) : text_(text) {}
  void remove(qsizetype at, qsizetype length) {
    if (out_.isNull()) out_.reserve(text_.size());
    out_ += text_.sliced(copied_, at - copied_);
    copied_ = at + length;
  }
  QString finish(const QString& original) {
    if (out_.isNull()) return original;
    out_ += text_.sliced(copied_);
    return out_;
  }

 private:
  QStringView text_;
  QString out_;
  qsizetype copied_ = 0;
};

const QRegularExpression& sanitizer() {
  static const QRegularExpression pattern(sanitizerPattern(), QRegularExpression::CaseInsensitiveOption |
                                                                  QRegularExpression::DotMatchesEverythingOption);
  return pattern;
}

const QRegularExpression& trackers() {
  static const QRegularExpression pattern(trackerPattern(), QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

}  // namespace

QString sanitizerPattern() {
  return QStringLiteral(
      "<script[^>]*>.*?</script>|<script[^>]*/?>|<base[^>]*>|<meta[^>]*http-equiv[^>]*>|<link[^>]*>"
      "|<iframe[^>]*>.*?</iframe>|<object[^>]*>.*?</object>|<iframe[^>]*>|<object[^>]*>|<embed[^>]*>");
}

QString trackerPattern() {
  return QStringLiteral(
      "<img\\b[^>]*?(?:"
      "\\b(?:width|height)\\s*=\\s*[\"']?[0-2](?:px)?[\"'\\s/>]"
      "|display\\s*:\\s*none"
      "|visibility\\s*:\\s*hidden"
      "|(?:/open|/track|/pixel|/beacon|/wf/open|/e/o/"
      "|list-manage\\.com/track|mandrillapp\\.com/track|mailtrack\\.io/trace|t\\.yesware\\.com|mixmax"
      "|/o\\.gif|/t\\.gif)"
      ")[^>]*>");
}

QString sanitize(const QString& input) {
  const QString html = withValidUTF16(input);
  // Elements removed with their content up to the first closing tag (their
  // opening tag alone when there is none), and tags removed by themselves.
  struct Block {
    std::string_view name;
    std::u16string_view closing;
  };
  static constexpr std::array<Block, 3> kBlocks = {
      Block{"script", u"</script>"}, Block{"iframe", u"</iframe>"}, Block{"object", u"</object>"}};
  static constexpr std::array<std::string_view, 4> kTags = {"base", "meta", "link", "embed"};

  const QStringView text(html);
  CachedSearch greaterThan(text, u">");
  std::array closers = {CachedSearch(text, kBlocks[0].closing), CachedSearch(text, kBlocks[1].closing),
                        CachedSearch(text, kBlocks[2].closing)};
  qsizetype metaFailsUntil = kNotFound;  // a meta opener before this lacks http-equiv before its ">"
  Remover remover(text);

  for (qsizetype at = text.indexOf(u'<'); at != kNotFound; at = text.indexOf(u'<', at + 1)) {
    std::string_view name;
    qsizetype closer = -1;  // index into kBlocks when the name opens a block
    for (size_t k = 0; k < kBlocks.size() && name.empty(); ++k) {
      if (hasNameAt(text, at + 1, kBlocks[k].name)) name = kBlocks[k].name, closer = qsizetype(k);
    }
    for (size_t k = 0; k < kTags.size() && name.empty(); ++k) {
      if (hasNameAt(text, at + 1, kTags[k])) name = kTags[k];
    }
    if (name.empty()) continue;
    const qsizetype openEnd = greaterThan.from(at + 1 + qsizetype(name.size()));
    if (openEnd == kNotFound) break;  // no opener from here on can close
    if (name == "meta" && at < metaFailsUntil) continue;

    qsizetype end = openEnd + 1;  // where a match starting here ends at the latest
    if (closer >= 0) {
      const qsizetype close = closers[closer].from(openEnd + 1);
      if (close != kNotFound) end = close + qsizetype(kBlocks[closer].closing.size());
    }
    const qsizetype length = matchLength(sanitizer(), text, at, end);
    if (length == 0) {
      if (name == "meta") metaFailsUntil = end;
      continue;
    }
    remover.remove(at, length);
    at += length - 1;
  }
  return remover.finish(html);
}

QString stripTrackers(const QString& input) {
  const QString html = withValidUTF16(input);
  const QStringView text(html);
  CachedSearch openerEnd(text, u">");
  CachedSearch nextEnd(text, u">");
  qsizetype failsUntil = kNotFound;  // an opener before this is covered by one that did not match
  Remover remover(text);

  for (qsizetype at = text.indexOf(u'<'); at != kNotFound; at = text.indexOf(u'<', at + 1)) {
    if (!hasNameAt(text, at + 1, "img") || at < failsUntil) continue;
    // A match ends at the tag's ">", or at the one after when the width
    // alternative took the tag's own ">" as its closing character.
    const qsizetype first = openerEnd.from(at + 4);
    if (first == kNotFound) break;
    const qsizetype second = nextEnd.from(first + 1);
    const qsizetype end = (second == kNotFound ? first : second) + 1;
    const qsizetype length = matchLength(trackers(), text, at, end);
    if (length == 0) {
      // Without UCP, \b counts only ASCII letters, digits and "_" as word characters.
      const char16_t next = at + 4 < text.size() ? text[at + 4].unicode() : u' ';
      const bool wordCharacter = next < 0x80 && (QChar(next).isLetterOrNumber() || next == u'_');
      if (!wordCharacter) failsUntil = first;
      continue;
    }
    remover.remove(at, length);
    at += length - 1;
  }
  return remover.finish(html);
}

QString clean(const QString& html) {
  // Real mail settles in one round; each further one undoes one layer of
  // tags built to rejoin ("<li<lin<link>k>nk>").
  constexpr int kRounds = 8;
  QString text = html;
  for (int round = 0; round < kRounds; ++round) {
    QString next = stripTrackers(sanitize(text));
    if (next == text) return text;
    text = std::move(next);
  }
  return text.toHtmlEscaped();
}

}  // namespace quillmere::MessageWebPage
