#include "editor/EditorHighlighter.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBlockUserData>

#include <algorithm>
#include <cstring>

#include "editor/SpellChecker.h"

namespace quillmere::editor {

using Span = EditorHighlighter::Span;

namespace {

// What the last pass over a paragraph found, kept with the paragraph.
struct BlockFindings : QTextBlockUserData {
  const EditorHighlighter* owner = nullptr;
  quint64 generation = 0;  // the owner's known words when found
  QString text;  // the paragraph as that pass saw it
  QList<Span> links;
  QList<Span> misspelt;
};

bool startsInLink(qsizetype position, const QList<Span>& links) {
  auto after = std::upper_bound(links.begin(), links.end(), position,
                                [](qsizetype at, const Span& link) { return at < link.end(); });
  return after != links.end() && after->start <= position;
}

// How many leading characters `a` and `b` share, compared in blocks first.
qsizetype commonPrefix(QStringView a, QStringView b) {
  const qsizetype shorter = std::min(a.size(), b.size());
  constexpr qsizetype kBlock = 256;
  qsizetype i = 0;
  while (i + kBlock <= shorter && std::memcmp(a.data() + i, b.data() + i, kBlock * sizeof(QChar)) == 0) i += kBlock;
  while (i < shorter && a[i] == b[i]) ++i;
  return i;
}

qsizetype commonSuffix(QStringView a, QStringView b, qsizetype limit) {
  constexpr qsizetype kBlock = 256;
  qsizetype n = 0;
  while (n + kBlock <= limit &&
         std::memcmp(a.data() + a.size() - n - kBlock, b.data() + b.size() - n - kBlock, kBlock * sizeof(QChar)) == 0)
    n += kBlock;
  while (n < limit && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
  return n;
}

// Where a paragraph changed since the kept pass: new positions [from, to)
// replaced old positions [from, oldTo); positions past it moved by
// to - oldTo.
struct Change {
  qsizetype from = 0;
  qsizetype to = 0;
  qsizetype oldTo = 0;
  qsizetype shift() const { return to - oldTo; }
};

Change changeBetween(QStringView before, QStringView after) {
  const qsizetype prefix = commonPrefix(before, after);
  const qsizetype suffix = commonSuffix(before, after, std::min(before.size(), after.size()) - prefix);
  return {prefix, after.size() - suffix, before.size() - suffix};
}

// Widens `change` over every link that is not where the kept links put it
// once moved with the text: the words it starts in (or no longer does) must
// be looked at again. Returns whether any link differs.
bool widenOverChangedLinks(Change& change, const QList<Span>& before, const QList<Span>& after) {
  const Change text = change;
  QList<Span> moved;
  moved.reserve(before.size());
  for (const Span& link : before) {
    const qsizetype start = link.start < text.from     ? link.start
                            : link.start >= text.oldTo ? link.start + text.shift()
                                                       : text.from;
    const qsizetype end = link.end() <= text.from    ? link.end()
                          : link.end() >= text.oldTo ? link.end() + text.shift()
                                                     : text.to;
    moved.append({start, end - start});
  }
  std::sort(moved.begin(), moved.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
  bool differs = false;
  auto widenUnlessIn = [&](const Span& link, const QList<Span>& others) {
    auto at = std::lower_bound(others.begin(), others.end(), link.start,
                               [](const Span& other, qsizetype start) { return other.start < start; });
    for (; at != others.end() && at->start == link.start; ++at)
      if (*at == link) return;
    change.from = std::min(change.from, link.start);
    change.to = std::max(change.to, link.end());
    differs = true;
  };
  for (const Span& link : moved) widenUnlessIn(link, after);
  for (const Span& link : after) widenUnlessIn(link, moved);
  return differs;
}

// The misspelt words of `text` given those of its kept version: those of
// untouched words are moved with the text; only the words between the
// white spaces around the change are checked again.
QList<Span> recheck(const BlockFindings& kept, QStringView text, const QList<Span>& links,
                    const QSet<QString>& knownWords, SpellChecker& spelling) {
  Change change = changeBetween(kept.text, text);
  const bool linksDiffer = widenOverChangedLinks(change, kept.links, links);
  if (!linksDiffer && change.from == text.size() && kept.text.size() == text.size()) return kept.misspelt;

  qsizetype from = change.from;
  while (from > 0 && !text[from - 1].isSpace()) --from;
  qsizetype to = change.to;
  while (to < text.size() && !text[to].isSpace()) ++to;
  const qsizetype oldTo = to - change.shift();

  auto byStart = [](const Span& word, qsizetype at) { return word.start < at; };
  const auto keptBefore = std::lower_bound(kept.misspelt.begin(), kept.misspelt.end(), from, byStart);
  const auto keptAfter = std::lower_bound(keptBefore, kept.misspelt.end(), oldTo, byStart);
  QList<Span> misspelt(kept.misspelt.begin(), keptBefore);
  misspelt.append(findMisspellings(text, from, to, links, knownWords, spelling));
  for (auto word = keptAfter; word != kept.misspelt.end(); ++word)
    misspelt.append({word->start + change.shift(), word->length});
  return misspelt;
}

}  // namespace

// The known words go in before the first (delayed) highlighting: highlighting
// an empty document again at once would report a change of its contents
// before its text is set.
EditorHighlighter::EditorHighlighter(QTextDocument* document, QColor linkColor, SpellChecker* spelling,
                                     const QStringList& knownWords)
    : QSyntaxHighlighter(document), linkColor_(linkColor), spelling_(spelling), knownWords_(foldedWords(knownWords)) {}

EditorHighlighter::~EditorHighlighter() {
  // A later highlighter over the same document must not take them for its own.
  if (QTextDocument* doc = document()) {
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
      if (dynamic_cast<BlockFindings*>(block.userData())) block.setUserData(nullptr);
  }
}

void EditorHighlighter::setSpellingColor(QColor color) {
  spellingColor_ = color;
  rehighlight();
}

QSet<QString> EditorHighlighter::foldedWords(const QStringList& texts) {
  static const QRegularExpression between(QStringLiteral("[^\\p{L}\\p{M}\\p{N}'\u2019]+"));
  QSet<QString> folded;
  for (const QString& text : texts)
    for (const QString& word : text.split(between, Qt::SkipEmptyParts)) folded.insert(word.toCaseFolded());
  return folded;
}

void EditorHighlighter::setKnownWords(const QStringList& texts) {
  QSet<QString> folded = foldedWords(texts);
  if (folded == knownWords_) return;
  knownWords_ = std::move(folded);
  ++generation_;
  rehighlight();
}

QList<Span> EditorHighlighter::linksInCurrentBlock() const {
  QList<Span> links;
  const QTextBlock block = currentBlock();
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid() || !fragment.charFormat().isAnchor()) continue;
    const qsizetype start = fragment.position() - block.position();
    if (!links.isEmpty() && links.last().end() == start)
      links.last().length += fragment.length();
    else
      links.append({start, fragment.length()});
  }
  return links;
}

void EditorHighlighter::highlightBlock(const QString& text) {
  const QList<Span> links = linksInCurrentBlock();
  QTextCharFormat link;
  link.setForeground(linkColor_);
  link.setFontUnderline(true);
  for (const Span& span : links) setFormat(span.start, span.length, link);
  if (!spelling_ || !spelling_->hasDictionary()) return;

  auto* kept = dynamic_cast<BlockFindings*>(currentBlockUserData());
  if (kept && kept->owner == this && kept->generation == generation_) {
    kept->misspelt = recheck(*kept, text, links, knownWords_, *spelling_);
  } else {
    if (!kept || kept->owner != this) {
      kept = new BlockFindings;
      kept->owner = this;
      setCurrentBlockUserData(kept);
    }
    kept->generation = generation_;
    kept->misspelt = findMisspellings(text, 0, text.size(), links, knownWords_, *spelling_);
  }
  kept->text = text;
  kept->links = links;

  // The desktop's mark for a misspelling: a wavy underline in the spelling
  // colour under text that keeps its own colour, unlike a link's straight
  // one. Qt Quick draws no wavy line, and any underline style as a straight
  // one: SpellingUnderlines draws the wave of this mark, and nothing else.
  QTextCharFormat mark;
  mark.setProperty(kMisspelling, true);
  mark.setUnderlineColor(spellingColor_);
  for (const Span& word : kept->misspelt) setFormat(word.start, word.length, mark);
}

// Words are runs of letters with inner apostrophes; words with digits,
// words inside links and single letters are left alone.
QList<Span> findMisspellings(QStringView text, qsizetype from, qsizetype to, const QList<Span>& links,
                             const QSet<QString>& knownWords, SpellChecker& spelling) {
  QList<Span> misspelt;
  const qsizetype length = to;
  qsizetype i = from;
  while (i < length) {
    if (!text[i].isLetterOrNumber()) {
      ++i;
      continue;
    }
    const qsizetype start = i;
    bool digits = false;
    while (i < length) {
      const QChar c = text[i];
      if (c.isLetterOrNumber() || c.isMark()) {
        digits = digits || c.isDigit();
        ++i;
      } else if ((c == u'\'' || c == u'\u2019') && i + 1 < length && text[i + 1].isLetter() && i > start) {
        ++i;
      } else {
        break;
      }
    }
    const qsizetype end = i;
    // An address or a path is no word: skip the rest of it.
    if (end < length && (text[end] == u'@' || text[end] == u'/' ||
                         (text[end] == u'.' && end + 1 < length && text[end + 1].isLetterOrNumber()))) {
      while (i < length && !text[i].isSpace()) ++i;
      continue;
    }
    if (digits || end - start < 2 || startsInLink(start, links)) continue;
    const QStringView word = text.sliced(start, end - start);
    if (!knownWords.isEmpty() && knownWords.contains(word.toString().toCaseFolded())) continue;
    const bool correct = word.contains(u'\u2019') ? spelling.isCorrect(word.toString().replace(u'\u2019', u'\''))
                                                  : spelling.isCorrect(word);
    if (!correct) misspelt.append({start, end - start});
  }
  return misspelt;
}

}  // namespace quillmere::editor
