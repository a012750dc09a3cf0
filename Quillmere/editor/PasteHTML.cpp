/*
 * Reads HTML markup in one forward pass and builds lines of styled text runs from it. Reader::read
 * alternates between stretches of text and markup: tags change a stack of open elements, and text
 * takes its style from the top of that stack. Text is decoded, its whitespace collapsed and its
 * control characters dropped before it joins the current line, which block tags and breaks then
 * move to the result. Link targets pass isAllowedLink before a style may carry them. Limits on the
 * stack and on the search for a matching tag keep the work per tag bounded.
 */
#include "editor/PasteHTML.h"

#include <QHash>

#include <algorithm>
#include <vector>

#include "editor/LinkTarget.h"

namespace quillmere::editor {

namespace {

// Open elements deeper than this are read as if absent (their text stays);
// a closing tag looks this far up the open elements for its match.
constexpr size_t kMaxOpen = 256;
constexpr size_t kMatchWindow = 64;

bool isOneOf(QStringView name, std::initializer_list<const char16_t*> names) {
  for (const char16_t* candidate : names)
    if (name.compare(QStringView(candidate), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// These have no closing tag, so openTag must not put them on the stack, where they would stay
// open.
bool isVoid(QStringView name) {
  return isOneOf(name, {u"area", u"base", u"br", u"col", u"embed", u"hr", u"img", u"input", u"link", u"meta", u"param",
                        u"source", u"track", u"wbr", u"keygen"});
}
// Elements whose content is raw text up to their closing tag.
bool isRawText(QStringView name) {
  return isOneOf(name, {u"script", u"style", u"textarea", u"title", u"xmp", u"iframe", u"noembed", u"noframes", u"noscript"});
}
// Elements whose content is not text of the message.
bool isSkipped(QStringView name) {
  return isOneOf(name, {u"head", u"template", u"object", u"svg", u"math", u"select", u"button", u"applet", u"video",
                        u"audio", u"canvas", u"map"});
}
// The two-character test covers h1 to h6; "hr" has a letter second and is found in the list.
bool isBlock(QStringView name) {
  if (name.size() == 2 && (name[0] == u'h' || name[0] == u'H') && name[1] >= u'1' && name[1] <= u'6') return true;
  return isOneOf(name, {u"p",       u"div",     u"ul",     u"ol",      u"li",      u"dl",       u"dt",     u"dd",
                        u"table",   u"tr",      u"td",     u"th",      u"thead",   u"tbody",    u"tfoot",  u"caption",
                        u"blockquote", u"pre",  u"section", u"article", u"header", u"footer",   u"nav",    u"aside",
                        u"main",    u"figure",  u"figcaption", u"address", u"hr",  u"form",     u"fieldset", u"center",
                        u"details", u"summary", u"body",   u"html",    u"legend",  u"option"});
}

// Takes the part between "&" and ";": "#x1F600" is read as hexadecimal 1F600, "#65" as decimal.
// Names are matched with their case. A null result tells decoded() to leave the reference as
// written.
QString decodeReference(QStringView name) {
  if (name.startsWith(u'#')) {
    bool ok = false;
    const uint code = (name.size() > 1 && (name[1] == u'x' || name[1] == u'X')) ? name.sliced(2).toUInt(&ok, 16)
                                                                               : name.sliced(1).toUInt(&ok, 10);
    // Unreadable numbers, surrogates and values beyond Unicode have no character of their own.
    if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return QStringLiteral("\uFFFD");
    const char32_t c = code;
    return QString::fromUcs4(&c, 1);
  }
  static const QHash<QString, QString> named = {
      {QStringLiteral("amp"), QStringLiteral("&")},       {QStringLiteral("lt"), QStringLiteral("<")},
      {QStringLiteral("gt"), QStringLiteral(">")},        {QStringLiteral("quot"), QStringLiteral("\"")},
      {QStringLiteral("apos"), QStringLiteral("'")},      {QStringLiteral("nbsp"), QStringLiteral("\u00A0")},
      {QStringLiteral("copy"), QStringLiteral("\u00A9")}, {QStringLiteral("reg"), QStringLiteral("\u00AE")},
      {QStringLiteral("trade"), QStringLiteral("\u2122")}, {QStringLiteral("hellip"), QStringLiteral("\u2026")},
      {QStringLiteral("mdash"), QStringLiteral("\u2014")}, {QStringLiteral("ndash"), QStringLiteral("\u2013")},
      {QStringLiteral("lsquo"), QStringLiteral("\u2018")}, {QStringLiteral("rsquo"), QStringLiteral("\u2019")},
      {QStringLiteral("ldquo"), QStringLiteral("\u201C")}, {QStringLiteral("rdquo"), QStringLiteral("\u201D")},
      {QStringLiteral("bull"), QStringLiteral("\u2022")},  {QStringLiteral("middot"), QStringLiteral("\u00B7")},
      {QStringLiteral("euro"), QStringLiteral("\u20AC")},  {QStringLiteral("pound"), QStringLiteral("\u00A3")},
      {QStringLiteral("laquo"), QStringLiteral("\u00AB")}, {QStringLiteral("raquo"), QStringLiteral("\u00BB")},
      {QStringLiteral("times"), QStringLiteral("\u00D7")}, {QStringLiteral("deg"), QStringLiteral("\u00B0")},
      {QStringLiteral("shy"), QString()},                  {QStringLiteral("zwnj"), QStringLiteral("\u200C")},
      {QStringLiteral("zwj"), QStringLiteral("\u200D")},
  };
  const auto it = named.constFind(name.toString());
  return it == named.cend() ? QString() : *it;
}

// `text` with its character references decoded; unknown ones stay as written.
QString decoded(QStringView text) {
  if (!text.contains(u'&')) return text.toString();
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    if (text[i] == u'&') {
      // The scan stops after 11 name characters, so text full of "&" costs little. In "a & b" it
      // stops at once and the "&" is copied as text.
      qsizetype end = i + 1;
      while (end < text.size() && end - i < 12 && (text[end].isLetterOrNumber() || text[end] == u'#')) ++end;
      if (end < text.size() && text[end] == u';' && end > i + 1) {
        const QStringView name = text.sliced(i + 1, end - i - 1);
        const QString value = decodeReference(name);
        if (!value.isNull()) {
          out += value;
          // Goes on after the ";" without reading the replacement again, so "&amp;lt;" gives
          // "&lt;" and not "<".
          i = end + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

// The name is a view into the markup being read, so a Tag must not outlive it; the attribute
// values are copies.
struct Tag {
  QStringView name;
  bool closing = false;
  bool selfClosing = false;
  QString href;
  QString style;
  bool hasHref = false;
};

// Reads the attributes of a tag's inside (after its name) that matter here.
void readAttributes(QStringView inside, Tag& tag) {
  // Each round reads one name and, after "=", its value, quoted or up to the next space. A value
  // without its closing quote runs to the end of the tag.
  qsizetype i = 0;
  const qsizetype n = inside.size();
  while (i < n) {
    while (i < n && (inside[i].isSpace() || inside[i] == u'/')) ++i;
    const qsizetype nameStart = i;
    while (i < n && !inside[i].isSpace() && inside[i] != u'=' && inside[i] != u'/') ++i;
    const QStringView name = inside.sliced(nameStart, i - nameStart);
    while (i < n && inside[i].isSpace()) ++i;
    QStringView value;
    if (i < n && inside[i] == u'=') {
      ++i;
      while (i < n && inside[i].isSpace()) ++i;
      if (i < n && (inside[i] == u'"' || inside[i] == u'\'')) {
        const QChar quote = inside[i++];
        const qsizetype start = i;
        while (i < n && inside[i] != quote) ++i;
        value = inside.sliced(start, i - start);
        if (i < n) ++i;
      } else {
        const qsizetype start = i;
        while (i < n && !inside[i].isSpace()) ++i;
        value = inside.sliced(start, i - start);
      }
    }
    // The name is empty at the end of the tag or at a stray "=", whose value is passed over.
    if (name.isEmpty()) {
      if (i < n) ++i;
      continue;
    }
    if (name.compare(u"href", Qt::CaseInsensitive) == 0) {
      // Decoded before openTag checks it, so a scheme spelled with references, such as
      // "javascript&#58;", is judged by its real characters.
      tag.href = decoded(value).trimmed();
      tag.hasHref = true;
    } else if (name.compare(u"style", Qt::CaseInsensitive) == 0) {
      // Lower case here lets applyStyle compare with plain lower-case words.
      tag.style = decoded(value).toLower();
    }
  }
}

// What an inline style says of the four styles (later declarations win).
void applyStyle(const QString& css, RunStyle& style) {
  // The style comes in with what the element inherits and sets itself, and declarations change
  // only what they name. "font-weight:700" gives bold since 700 is at least 600; "normal" is no
  // number and no bold word, so it takes bold back.
  for (const QStringView declaration : QStringView(css).split(u';')) {
    const qsizetype colon = declaration.indexOf(u':');
    if (colon < 0) continue;
    const QStringView property = declaration.first(colon).trimmed();
    const QStringView value = declaration.sliced(colon + 1).trimmed();
    if (property == u"font-weight") {
      bool number = false;
      const int weight = value.toInt(&number);
      style.bold = number ? weight >= 600 : (value.startsWith(u"bold") || value == u"bolder");
    } else if (property == u"font-style") {
      style.italic = value.startsWith(u"italic") || value.startsWith(u"oblique");
    } else if (property == u"text-decoration" || property == u"text-decoration-line") {
      // "none" is handled first, so it clears both lines before others are set. Without it a
      // decoration adds to the inherited ones: "underline" inside struck text gives both.
      if (value.contains(u"none")) style.underline = style.strikethrough = false;
      if (value.contains(u"underline")) style.underline = true;
      if (value.contains(u"line-through")) style.strikethrough = true;
    }
  }
}

// Holds the state of one reading. Finished lines collect in out_, the line being built in line_,
// and open elements in open_. The skip and pre counters must match the elements on that stack, so
// they change only where it does.
class Reader {
 public:
  CleanText read(QStringView html) {
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
      const qsizetype open = html.indexOf(u'<', i);
      const qsizetype textEnd = open < 0 ? n : open;
      if (textEnd > i) text(html.sliced(i, textEnd - i));
      if (open < 0) break;
      i = markup(html, open);
    }
    // Text after the last block or break is still in line_ and would be lost without this.
    endLine(false);
    while (!out_.lines.empty() && out_.lines.back().empty()) out_.lines.pop_back();
    // Empty lines are trimmed at both ends, while those between lines of text stay.
    const auto first = std::find_if(out_.lines.begin(), out_.lines.end(), [](const auto& l) { return !l.empty(); });
    out_.lines.erase(out_.lines.begin(), first);
    // Gives the result away, so a Reader serves for one call.
    return std::move(out_);
  }

 private:
  struct Open {
    QString name;
    // The full style inside the element, inherited parts included, so popping the stack is enough
    // to restore the outer style.
    RunStyle style;
    bool skip = false;
    bool pre = false;
  };

  RunStyle current() const { return open_.empty() ? RunStyle{} : open_.back().style; }
  // Counts open skipped elements instead of keeping a flag: closing an inner one must not end the
  // skipping of the outer.
  bool skipping() const { return skipDepth_ > 0; }
  bool inPre() const { return preDepth_ > 0; }

  // Reads the markup at `at` ("<…"); returns where reading goes on.
  qsizetype markup(QStringView html, qsizetype at) {
    const qsizetype n = html.size();
    if (html.sliced(at).startsWith(u"<!--")) {
      // A comment that never ends takes the rest of the markup with it.
      const qsizetype end = html.indexOf(u"-->", at + 4);
      return end < 0 ? n : end + 3;
    }
    const QChar next = at + 1 < n ? html[at + 1] : QChar();
    if (next == u'!' || next == u'?') {  // doctype, CDATA, processing instructions
      const qsizetype end = html.indexOf(u'>', at);
      return end < 0 ? n : end + 1;
    }
    const bool closing = next == u'/';
    const qsizetype nameStart = at + (closing ? 2 : 1);
    // Covers "1 < 2" and a "<" at the very end. Only that one character is used up, and reading
    // goes on right after it.
    if (nameStart >= n || !html[nameStart].isLetter()) {
      text(html.sliced(at, 1));  // a lone "<" is text
      return at + 1;
    }
    // The tag ends at the first ">" outside quotes.
    qsizetype end = nameStart;
    QChar quote;
    for (; end < n; ++end) {
      const QChar c = html[end];
      if (!quote.isNull()) {
        if (c == quote) quote = QChar();
      } else if (c == u'"' || c == u'\'') {
        quote = c;
      } else if (c == u'>') {
        break;
      }
    }
    // "-" and ":" belong to the name, so "o:p" is not taken for a "p".
    qsizetype nameEnd = nameStart;
    while (nameEnd < end && (html[nameEnd].isLetterOrNumber() || html[nameEnd] == u'-' || html[nameEnd] == u':')) ++nameEnd;
    Tag tag;
    tag.name = html.sliced(nameStart, nameEnd - nameStart);
    tag.closing = closing;
    tag.selfClosing = end > nameEnd && html[end - 1] == u'/';
    const qsizetype after = end < n ? end + 1 : n;
    // Closing tags are handled even while skipping, as one of them ends the skipped element.
    if (closing) {
      closeTag(tag.name);
      return after;
    }
    if (!skipping() && (tag.name.compare(u"a", Qt::CaseInsensitive) == 0 || end > nameEnd))
      readAttributes(html.sliced(nameEnd, end - nameEnd), tag);
    // Such an element never reaches the stack: its content and closing tag are jumped over here,
    // and without a closing tag the rest of the markup is dropped.
    if (isRawText(tag.name)) {
      // Everything up to the closing tag is its content, markup or not.
      const QString closer = QStringLiteral("</") + tag.name.toString();
      const qsizetype close = html.indexOf(closer, after, Qt::CaseInsensitive);
      if (close < 0) return n;
      const qsizetype closeEnd = html.indexOf(u'>', close);
      return closeEnd < 0 ? n : closeEnd + 1;
    }
    openTag(tag);
    return after;
  }

  void openTag(const Tag& tag) {
    const QStringView name = tag.name;
    if (name.compare(u"br", Qt::CaseInsensitive) == 0) {
      if (!skipping()) endLine(true);
      return;
    }
    // Ends only a line with text, so "<ul><li>" in a row leaves no empty lines.
    if (isBlock(name) && !skipping()) endLine(false);
    if (isVoid(name) || tag.selfClosing) return;
    // Starts from the enclosing style, to which the element's own meaning is added.
    Open element{name.toString().toLower(), current(), isSkipped(name), name.compare(u"pre", Qt::CaseInsensitive) == 0};
    RunStyle& style = element.style;
    if (isOneOf(name, {u"b", u"strong"})) style.bold = true;
    if (isOneOf(name, {u"i", u"em", u"cite", u"var", u"dfn"})) style.italic = true;
    if (isOneOf(name, {u"u", u"ins"})) style.underline = true;
    if (isOneOf(name, {u"s", u"strike", u"del"})) style.strikethrough = true;
    // Comes after the element names so that the inline style wins: "<b
    // style="font-weight:normal">" is not bold.
    if (!tag.style.isEmpty()) applyStyle(tag.style, style);
    if (name.compare(u"a", Qt::CaseInsensitive) == 0 && tag.hasHref) {
      // A refused target leaves the link unset by this element, but its text is still read.
      if (isAllowedLink(tag.href)) style.link = tag.href;
    }
    if (name.compare(u"li", Qt::CaseInsensitive) == 0 && !skipping()) {
      // append() doesn't set this flag. Without it an empty item's bullet would not be ended and
      // would run into the next item's line. The bullet takes no style, even in a bold list.
      lineHasText_ = true;
      append(kBullet, RunStyle{});
    }
    // Returns before the counters change, since closeTag lowers them only for elements it pops.
    if (open_.size() >= kMaxOpen) return;
    if (element.skip) ++skipDepth_;
    if (element.pre) ++preDepth_;
    open_.push_back(std::move(element));
  }

  void closeTag(QStringView name) {
    // Searches from the innermost element outwards. In "<b>open <i>both</b>" the "b" is found at k
    // = 1, so two elements are popped.
    const size_t limit = std::min(open_.size(), kMatchWindow);
    for (size_t k = 0; k < limit; ++k) {
      if (open_[open_.size() - 1 - k].name.compare(name, Qt::CaseInsensitive) != 0) continue;
      // Closes it and everything opened inside it.
      for (size_t pop = 0; pop <= k; ++pop) {
        if (open_.back().skip) --skipDepth_;
        if (open_.back().pre) --preDepth_;
        open_.pop_back();
      }
      if (isBlock(name) && !skipping()) endLine(false);
      return;
    }
    // A stray closing block tag still ends the line.
    if (isBlock(name) && !skipping()) endLine(false);
  }

  void text(QStringView raw) {
    if (skipping()) return;
    // Decoding first puts written references through the same filters: "&#10;" collapses as
    // whitespace and "&#0;" is dropped.
    const QString value = decoded(raw);
    const RunStyle style = current();
    QString kept;
    kept.reserve(value.size());
    for (const QChar c : value) {
      if (inPre() && (c == u'\n' || c == u'\r')) {
        if (c == u'\r') continue;
        // What was gathered so far belongs to the line about to end, which is kept even when
        // empty.
        flush(kept, style);
        endLine(true);
        continue;
      }
      if (!inPre() && (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f')) {
        // A space is only noted here and written once a visible character follows, so spaces at
        // both ends of a line vanish: "  two\n   words " becomes "two words".
        if ((lineHasText_ || !kept.isEmpty()) && !pendingSpace_) {
          pendingSpace_ = true;
          spaceStyle_ = style;
        }
        continue;
      }
      if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::ObjectReplacementCharacter || c == QChar::LineSeparator ||
          c == QChar::ParagraphSeparator)
        continue;
      if (pendingSpace_) {
        // A collapsed space keeps the style of the text it was written in.
        if (spaceStyle_ == style) {
          kept += u' ';
        } else {
          // The styles differ only if the space came from an earlier stretch: in "<b>bold</b>
          // <i>it</i>" it is plain, not italic.
          flush(kept, style);
          append(u" ", spaceStyle_);
        }
        pendingSpace_ = false;
      }
      kept += c;
    }
    flush(kept, style);
  }

  void flush(QString& kept, const RunStyle& style) {
    if (kept.isEmpty()) return;
    lineHasText_ = true;
    append(kept, style);
    kept.clear();
  }

  // Joins text to the last run when the styles are equal, so neighbouring runs of a line always
  // differ in style.
  void append(QStringView text, const RunStyle& style) {
    if (!line_.empty() && line_.back().style == style)
      line_.back().text += text;
    else
      line_.push_back({text.toString(), style});
  }

  // Ends the line: always for a <br>, else only when it holds text.
  void endLine(bool always) {
    // A space still waiting at the end of a line is dropped.
    pendingSpace_ = false;
    if (!always && !lineHasText_) return;
    out_.lines.push_back(std::move(line_));
    // A moved-from vector has no promised content, so it is emptied explicitly.
    line_.clear();
    lineHasText_ = false;
  }

  CleanText out_;
  std::vector<CleanText::Run> line_;
  // Whether endLine(false) should end the line; set by flush and by list bullets.
  bool lineHasText_ = false;
  bool pendingSpace_ = false;
  RunStyle spaceStyle_;
  std::vector<Open> open_;
  int skipDepth_ = 0;
  int preDepth_ = 0;
};

}  // namespace

CleanText readPastedHTML(QStringView html) { return Reader().read(html); }

}  // namespace quillmere::editor
