#include "editor/EditorController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>

#include <algorithm>

#include "editor/EditorFormat.h"
#include "editor/EditorHighlighter.h"
#include "editor/HTMLExport.h"
#include "editor/LinkTarget.h"
#include "editor/PasteCleaner.h"
#include "editor/SpellChecker.h"

namespace quillmere::editor {

namespace {

constexpr int kSmallestSize = 8;
constexpr int kLargestSize = 72;

bool isBreak(QChar c) {
  return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n';
}

bool isWordEnd(QChar c) { return c.isSpace() || isBreak(c); }

bool opensQuote(QChar before) {
  return before.isNull() || isWordEnd(before) || QStringView(u"([{<\u2014\u2013-\u201C\u2018").contains(before);
}

}  // namespace

// Marks an edit as the controller's own: the outside-change handling skips it.
struct EditorController::OwnEdit {
  explicit OwnEdit(EditorController& controller) : controller(controller) { ++controller.ownEdits_; }
  ~OwnEdit() { --controller.ownEdits_; }
  EditorController& controller;
};

EditorController::EditorController(QObject* parent) : QObject(parent) {
  connect(this, &EditorController::selectionChanged, this, &EditorController::refreshFormatState);
  connect(this, &EditorController::contentChanged, this, &EditorController::refreshFormatState);
  connect(this, &EditorController::richChanged, this, &EditorController::refreshFormatState);
}

EditorController::~EditorController() { setDocument(nullptr); }

void EditorController::setTextDocument(QQuickTextDocument* document) {
  if (quickDocument_ == document) return;
  quickDocument_ = document;
  setDocument(document ? document->textDocument() : nullptr);
  Q_EMIT textDocumentChanged();
}

void EditorController::setDocument(QTextDocument* document) {
  if (document_ == document) return;
  if (document_) {
    disconnect(document_, nullptr, this, nullptr);
    delete highlighter_;
  }
  highlighter_ = nullptr;
  document_ = document;
  pending_.reset();
  linkRange_.reset();
  normaliseFrom_ = normaliseTo_ = QTextCursor();
  typed_.clear();
  if (!document_) {
    refreshFormatState();
    return;
  }

  // Every paragraph gets the line spacing; new ones inherit it from the one
  // they are split from.
  {
    OwnEdit own(*this);
    QTextCursor all(document_);
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(cleanBlockFormat({}));
    document_->clearUndoRedoStacks();
  }
  // Documents announce their changes only once they have a layout.
  document_->documentLayout();
  connect(document_, &QTextDocument::contentsChange, this, &EditorController::onContentsChange);
  connect(document_, &QTextDocument::contentsChanged, this, &EditorController::updateBody);
  connect(document_, &QObject::destroyed, this, [this] {
    highlighter_ = nullptr;
    setDocument(nullptr);
  });
  if (!lightLink_) {
    // The view gives the accent; without one, the desktop's link colour.
    lightLink_ = darkLink_ = QGuiApplication::palette().link().color();
  }
  makeHighlighter();
  // The text held while no document was attached goes into this one: the
  // body stays what it was, so no change is announced for it.
  if (!body_.isEmpty() && body_ != document_->toPlainText()) replaceText(body_);
  updateBody();
}

void EditorController::makeHighlighter() {
  delete highlighter_;
  highlighter_ = nullptr;
  if (!document_) return;
  SpellChecker* spelling = spellChecking_ ? &SpellChecker::shared() : nullptr;
  highlighter_ = new EditorHighlighter(document_, dark_ ? *darkLink_ : *lightLink_, spelling, knownWords_);
}

void EditorController::setKnownWords(const QStringList& words) {
  if (knownWords_ == words) return;
  knownWords_ = words;
  if (highlighter_) highlighter_->setKnownWords(words);
}

void EditorController::setLinkColors(QColor light, QColor dark) {
  lightLink_ = light;
  darkLink_ = dark;
  if (document_) makeHighlighter();
}

void EditorController::setDark(bool dark) {
  if (dark_ == dark) return;
  dark_ = dark;
  if (document_) makeHighlighter();
  Q_EMIT darkChanged();
}

void EditorController::setSpellChecking(bool on) {
  if (spellChecking_ == on) return;
  spellChecking_ = on;
  if (document_) makeHighlighter();
  Q_EMIT spellCheckingChanged();
}

void EditorController::setRich(bool rich) {
  if (rich_ == rich) return;
  rich_ = rich;
  Q_EMIT richChanged();
}

// --- Selection ---

void EditorController::setCursorPosition(int position) {
  if (cursor_ == position) return;
  cursor_ = position;
  // A pending change belongs to the place it was made.
  if (pending_ && position != pendingAt_) pending_.reset();
  Q_EMIT selectionChanged();
}

void EditorController::setSelectionStart(int position) {
  if (selectionStart_ == position) return;
  selectionStart_ = position;
  Q_EMIT selectionChanged();
}

void EditorController::setSelectionEnd(int position) {
  if (selectionEnd_ == position) return;
  selectionEnd_ = position;
  Q_EMIT selectionChanged();
}

void EditorController::select(int start, int end) {
  // One change of the state for the whole move, not one per end.
  ++selecting_;
  setSelectionStart(std::min(start, end));
  setSelectionEnd(std::max(start, end));
  setCursorPosition(end);
  --selecting_;
  refreshFormatState();
}

bool EditorController::hasThroughout(Range range, bool bold) const {
  for (QTextBlock block = document_->findBlock(range.start); block.isValid() && block.position() < range.end;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.position() >= range.end) break;
      if (fragment.position() + fragment.length() <= range.start) continue;
      const RunStyle style = RunStyle::of(fragment.charFormat());
      if (!(bold ? style.bold : style.italic)) return false;
    }
  }
  return true;
}

// Read from the blocks the range touches only: the state is worked out
// again on every keystroke, whatever the body's length.
std::vector<int> EditorController::lineStarts(Range range) const {
  // Lines end at block ends and at Shift+Return's line separators.
  const int last = range.isEmpty() ? range.start : std::max(range.start, range.end - 1);
  std::vector<int> starts;
  for (QTextBlock block = document_->findBlock(range.start); block.isValid() && block.position() <= last;
       block = block.next()) {
    const QString text = block.text();
    int start = block.position();
    for (int i = 0; i <= text.size(); ++i) {
      if (i < text.size() && !isBreak(text[i])) continue;
      const int next = block.position() + i + 1;
      // The line [start, next) holds part of the range's lines.
      if (start <= last && next > range.start) starts.push_back(start);
      start = next;
    }
  }
  return starts;
}

bool EditorController::startsWithBullet(int position) const {
  for (qsizetype i = 0; i < kBullet.size(); ++i)
    if (document_->characterAt(position + static_cast<int>(i)) != kBullet[i]) return false;
  return true;
}

bool EditorController::allBulleted(const std::vector<int>& starts) const {
  return std::all_of(starts.begin(), starts.end(), [&](int start) { return startsWithBullet(start); });
}

// What each command would take away where it acts now: the same rules as
// the commands, so a button shown "on" turns its style off.
EditorController::FormatState EditorController::currentFormatState() const {
  if (!document_ || !rich_) return {};
  const Range range = selection();
  FormatState state;
  if (range.isEmpty()) {
    const QTextCharFormat typing = typingFormat();
    const RunStyle style = RunStyle::of(typing);
    state.bold = style.bold;
    state.italic = style.italic;
    state.underline = typing.fontUnderline();
  } else {
    state.bold = hasThroughout(range, true);
    state.italic = hasThroughout(range, false);
    state.underline = formatBefore(range.start + 1).fontUnderline();
  }
  state.list = allBulleted(lineStarts(range));
  return state;
}

void EditorController::refreshFormatState() {
  if (selecting_ > 0) return;
  const FormatState now = currentFormatState();
  if (now == formatState_) return;
  formatState_ = now;
  Q_EMIT formatStateChanged();
}

EditorController::Range EditorController::selection() const {
  const int last = document_ ? document_->characterCount() - 1 : 0;
  const int start = std::clamp(std::min(selectionStart_, selectionEnd_), 0, last);
  const int end = std::clamp(std::max(selectionStart_, selectionEnd_), 0, last);
  if (start == end) {
    const int at = std::clamp(cursor_, 0, last);
    return {at, at};
  }
  return {start, end};
}

QTextCursor EditorController::cursorAt(int position) const {
  QTextCursor cursor(document_);
  cursor.setPosition(std::clamp(position, 0, document_->characterCount() - 1));
  return cursor;
}

QTextCursor EditorController::cursorOver(Range range) const {
  QTextCursor cursor = cursorAt(range.start);
  cursor.setPosition(std::clamp(range.end, 0, document_->characterCount() - 1), QTextCursor::KeepAnchor);
  return cursor;
}

// The format of the character before `position`, which text typed there takes.
QTextCharFormat EditorController::formatBefore(int position) const { return cursorAt(position).charFormat(); }

QTextCharFormat EditorController::typingFormat() const {
  if (!document_) return {};
  QTextCharFormat format = formatBefore(selection().start);
  if (pending_) format.merge(*pending_);
  return format;
}

void EditorController::mergeOver(Range range, const QTextCharFormat& format) {
  OwnEdit own(*this);
  QTextCursor cursor = cursorOver(range);
  cursor.mergeCharFormat(format);
}

void EditorController::mergePending(const QTextCharFormat& change) {
  if (!pending_) pending_ = QTextCharFormat();
  pending_->merge(change);
  pendingAt_ = selection().start;
  refreshFormatState();
}

// --- Body ---

void EditorController::setBody(const QString& text) {
  if (!document_) {
    if (body_ != text) {
      body_ = text;
      Q_EMIT bodyChanged();
    }
    return;
  }
  // `body_` follows every change of the document, so it stands for it here.
  if (text == body_) return;
  if (text == document_->toPlainText()) {
    updateBody();
    return;
  }
  replaceText(text);
  updateBody();
}

void EditorController::replaceText(const QString& text) {
  {
    OwnEdit own(*this);
    QTextCursor all(document_);
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    all.setBlockFormat(cleanBlockFormat(all.blockFormat()));
    all.setBlockCharFormat({});
    all.insertText(withoutControls(text), QTextCharFormat());
    all.endEditBlock();
    // As a text view's string set from outside, the replacement is no step
    // to undo: the document would merge the next keystroke into it, and
    // undoing that keystroke would take the whole text back.
    document_->clearUndoRedoStacks();
  }
  pending_.reset();
}

void EditorController::updateBody() {
  if (!document_) return;
  QString plain = document_->toPlainText();
  if (plain != body_) {
    body_ = std::move(plain);
    Q_EMIT bodyChanged();
  }
  Q_EMIT contentChanged();
}

QString EditorController::html() const {
  if (!document_) return {};
  return exportHTML(*document_);
}

// --- Commands ---

void EditorController::toggle(int traitMask) {
  if (!document_ || !rich_ || (traitMask != BoldTrait && traitMask != ItalicTrait)) return;
  const bool bold = traitMask == BoldTrait;
  const Range range = selection();
  if (range.isEmpty()) {
    const RunStyle now = RunStyle::of(typingFormat());
    QTextCharFormat change;
    if (bold)
      change.setFontWeight(now.bold ? QFont::Normal : QFont::Bold);
    else
      change.setFontItalic(!now.italic);
    mergePending(change);
    return;
  }
  // All or nothing: a selection wholly of the trait loses it, any other gains it.
  const bool all = hasThroughout(range, bold);
  QTextCharFormat change;
  if (bold)
    change.setFontWeight(all ? QFont::Normal : QFont::Bold);
  else
    change.setFontItalic(!all);
  mergeOver(range, change);
}

void EditorController::toggleUnderline() {
  if (!document_ || !rich_) return;
  const Range range = selection();
  QTextCharFormat change;
  if (range.isEmpty()) {
    change.setFontUnderline(!typingFormat().fontUnderline());
    mergePending(change);
    return;
  }
  // The first character alone decides.
  change.setFontUnderline(!formatBefore(range.start + 1).fontUnderline());
  mergeOver(range, change);
}

void EditorController::changeSize(int step) {
  if (!document_ || !rich_) return;
  const QFont base = document_->defaultFont();
  const int baseSize = base.pixelSize() > 0 ? base.pixelSize() : qRound(base.pointSizeF());
  auto sized = [&](const QTextCharFormat& format) {
    const int now = format.hasProperty(QTextFormat::FontPixelSize) ? format.intProperty(QTextFormat::FontPixelSize) : baseSize;
    QTextCharFormat change;
    change.setProperty(QTextFormat::FontPixelSize, std::clamp(now + step, kSmallestSize, kLargestSize));
    return change;
  };
  const Range range = selection();
  if (range.isEmpty()) {
    mergePending(sized(typingFormat()));
    return;
  }
  OwnEdit own(*this);
  QTextCursor edit(document_);
  edit.beginEditBlock();
  // Each run grows from its own size.
  for (QTextBlock block = document_->findBlock(range.start); block.isValid() && block.position() < range.end;
       block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int from = std::max(fragment.position(), range.start);
      const int to = std::min(fragment.position() + fragment.length(), range.end);
      if (from >= to) continue;
      QTextCursor run = cursorOver({from, to});
      run.mergeCharFormat(sized(fragment.charFormat()));
    }
  }
  edit.endEditBlock();
}

void EditorController::align(int alignment) {
  if (!document_ || !rich_) return;
  const Qt::Alignment horizontal = Qt::Alignment(alignment) & Qt::AlignHorizontal_Mask;
  if (!horizontal) return;
  OwnEdit own(*this);
  QTextCursor cursor = cursorOver(selection());
  QTextBlockFormat change;
  change.setAlignment(horizontal);
  cursor.mergeBlockFormat(change);
}

void EditorController::toggleList() {
  if (!document_ || !rich_) return;
  const std::vector<int> starts = lineStarts(selection());
  const bool all = allBulleted(starts);
  OwnEdit own(*this);
  QTextCursor edit(document_);
  edit.beginEditBlock();
  const QTextCharFormat typing = withoutLink(typingFormat());
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    QTextCursor line = cursorAt(*it);
    if (all) {
      line.setPosition(*it + 2, QTextCursor::KeepAnchor);
      line.removeSelectedText();
    } else if (!startsWithBullet(*it)) {
      line.insertText(kBullet.toString(), typing);
    }
  }
  edit.endEditBlock();
}

void EditorController::requestLink() {
  if (!document_ || !rich_) return;
  linkRange_ = selection();
  Q_EMIT linkRequested();
}

bool EditorController::addLink(const QString& address) {
  if (!document_ || !rich_) return false;
  const Range range = linkRange_.value_or(selection());
  linkRange_.reset();
  const std::optional<QString> target = linkTarget(address);
  if (!target) return false;

  OwnEdit own(*this);
  QTextCursor edit = cursorOver(range);
  edit.beginEditBlock();
  Range linked = range;
  if (range.isEmpty()) {
    edit.insertText(*target, withoutLink(typingFormat()));
    linked.end = range.start + int(target->size());  // UTF-16 units, as positions count
  }
  QTextCharFormat link;
  link.setAnchor(true);
  link.setAnchorHref(*target);
  QTextCursor over = cursorOver(linked);
  over.mergeCharFormat(link);
  edit.endEditBlock();
  pending_.reset();
  return true;
}

void EditorController::paste() {
  if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) pasteMimeData(*data);
}

void EditorController::pasteMimeData(const QMimeData& data) {
  if (!document_) return;
  const bool html = rich_ && data.hasHtml();
  const CleanText clean = html ? cleanHTML(data.html()) : cleanPlainText(data.text());
  if (clean.isEmpty()) return;
  const Range range = selection();
  QTextCharFormat base = formatBefore(range.start);
  if (pending_) base.merge(*pending_);
  pending_.reset();
  OwnEdit own(*this);
  QTextCursor cursor = cursorOver(range);
  insertClean(cursor, clean, base, !html);
}

void EditorController::insertText(const QString& text) {
  QMimeData data;
  data.setText(text);
  pasteMimeData(data);
}

// --- Changes from the view ---

void EditorController::onContentsChange(int position, int removed, int added) {
  if (ownEdits_ > 0 || added <= 0) return;
  if (pending_) {
    if (position == pendingAt_) {
      // A step of its own: joining "the previous edit block" could join an
      // older edit than the keystroke, and undo would then take more back.
      mergeOver({position, position + added}, *pending_);
    }
    pending_.reset();
  }
  // The typing conveniences and the clean-up run once the change has been
  // announced to everyone (the view, the highlighter): the document tells
  // nobody of changes made while it announces one.
  if (rich_ && added == 1) typed_.push_back(cursorAt(position));
  scheduleNormalise(position, position + added);
}

// The conveniences of typing, one character at `position` just typed: text
// typed at the end of a link is no part of it, quotes curl, "--" becomes a
// dash, and a web or mail address followed by a space or line end becomes a
// link. Each change is one undo step of its own, which gives back what was
// typed.
void EditorController::applyInputRules(int position) {
  const QChar typed = document_->characterAt(position);
  const QChar before = position > 0 ? document_->characterAt(position - 1) : QChar();

  const QTextCharFormat format = formatBefore(position + 1);
  if (format.isAnchor()) {
    const QString href = format.anchorHref();
    const QTextCharFormat previous = formatBefore(position);
    const QTextCharFormat next = formatBefore(position + 2);
    const bool atEnd = position + 1 >= document_->characterCount() - 1 || !next.isAnchor() || next.anchorHref() != href ||
                       isBreak(document_->characterAt(position + 1));
    if (position > 0 && previous.isAnchor() && previous.anchorHref() == href && atEnd) {
      OwnEdit own(*this);
      QTextCursor cursor = cursorOver({position, position + 1});
      cursor.beginEditBlock();
      cursor.setCharFormat(withoutLink(format));
      cursor.endEditBlock();
    }
  }

  if (typed == u'"') {
    replaceTyped(position, position + 1, opensQuote(before) ? QStringLiteral("\u201C") : QStringLiteral("\u201D"));
  } else if (typed == u'\'') {
    replaceTyped(position, position + 1, opensQuote(before) ? QStringLiteral("\u2018") : QStringLiteral("\u2019"));
  } else if (typed == u'-' && before == u'-') {
    replaceTyped(position - 1, position + 1, QStringLiteral("\u2014"));
  } else if (isWordEnd(typed)) {
    detectLinkBefore(position);
  }
}

bool EditorController::replaceTyped(int from, int to, const QString& text) {
  OwnEdit own(*this);
  QTextCursor cursor = cursorOver({from, to});
  const QTextCharFormat format = formatBefore(to);
  cursor.beginEditBlock();
  cursor.insertText(text, format);
  cursor.endEditBlock();
  return true;
}

void EditorController::detectLinkBefore(int position) {
  int start = position;
  while (start > 0 && !isWordEnd(document_->characterAt(start - 1))) --start;
  if (start == position) return;
  for (int i = start; i < position; ++i)
    if (formatBefore(i + 1).isAnchor()) return;
  QString word;
  word.reserve(position - start);
  for (int i = start; i < position; ++i) word += document_->characterAt(i);
  const std::optional<DetectedLink> link = detectLink(word);
  if (!link) return;
  OwnEdit own(*this);
  QTextCursor cursor = cursorOver({start, start + int(link->length)});
  QTextCharFormat anchor;
  anchor.setAnchor(true);
  anchor.setAnchorHref(link->target);
  cursor.beginEditBlock();
  cursor.mergeCharFormat(anchor);
  cursor.endEditBlock();
}

// --- The normaliser: what arrived without the paste path (a drop, the
// selection clipboard, the view's own import) ends up as clean as a paste.

void EditorController::scheduleNormalise(int from, int to) {
  if (normaliseFrom_.isNull()) {
    normaliseFrom_ = cursorAt(from);
    normaliseTo_ = cursorAt(to);
  } else {
    if (from < normaliseFrom_.position()) normaliseFrom_.setPosition(from);
    if (to > normaliseTo_.position()) normaliseTo_.setPosition(std::min(to, document_->characterCount() - 1));
  }
  if (normaliseQueued_) return;
  normaliseQueued_ = true;
  QTimer::singleShot(0, this, &EditorController::afterEdits);
}

void EditorController::afterEdits() {
  normaliseQueued_ = false;
  if (!document_) return;
  std::vector<QTextCursor> typed;
  typed.swap(typed_);
  for (const QTextCursor& at : typed)
    if (at.position() < document_->characterCount() - 1) applyInputRules(at.position());
  normalise();
}

void EditorController::normalise() {
  if (!document_ || normaliseFrom_.isNull()) return;
  const int from = normaliseFrom_.position();
  int to = normaliseTo_.position();
  normaliseFrom_ = normaliseTo_ = QTextCursor();
  OwnEdit own(*this);
  QTextCursor edit(document_);
  bool joined = false;
  auto begin = [&] {
    if (!joined) edit.beginEditBlock();
    joined = true;
  };

  // Objects (images, rules) leave; positions after them move back.
  for (int i = std::min(to, document_->characterCount() - 1) - 1; i >= from; --i) {
    if (document_->characterAt(i) != QChar::ObjectReplacementCharacter) continue;
    begin();
    QTextCursor object = cursorOver({i, i + 1});
    object.removeSelectedText();
    --to;
  }
  for (QTextBlock block = document_->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
    if (QTextList* list = block.textList()) {
      begin();
      list->remove(block);
      if (!block.text().startsWith(kBullet)) {
        QTextCursor(block).insertText(kBullet.toString(), withoutLink(cursorAt(block.position()).charFormat()));
        to += 2;
      }
    }
    const QTextBlockFormat blockFormat = cleanBlockFormat(block.blockFormat());
    if (block.blockFormat() != blockFormat) {
      begin();
      QTextCursor(block).setBlockFormat(blockFormat);
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat clean = cleanCharFormat(fragment.charFormat());
      if (clean == fragment.charFormat()) continue;
      begin();
      cursorOver({fragment.position(), fragment.position() + fragment.length()}).setCharFormat(clean);
    }
  }
  if (joined) edit.endEditBlock();
}

}  // namespace quillmere::editor
