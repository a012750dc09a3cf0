/*
 * Turns a list of text blocks into a list model whose rows are just the blocks near the viewport.
 * New blocks or a new width, font or spacing go through estimate, which fills in heights not yet
 * measured and sums them into tops_; updateWindow then searches tops_ for the range [first_,
 * last_) and announces the difference as row changes. Heights reported to setMeasuredHeight shift
 * the tops below and start the search again. While changingRows_ is set, that search is put off to
 * the event loop.
 */
#include "PlainBodyLayout.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quillmere {

void PlainBodyLayout::setBlocks(const QVariantList& blocks) {
  beginResetModel();
  changingRows_ = true;
  source_ = blocks;
  blocks_.clear();
  blocks_.reserve(blocks.size());
  links_.clear();
  for (const auto& value : blocks) {
    const QVariantMap map = value.toMap();
    blocks_.push_back({map.value(QStringLiteral("text")).toString(), map.value(QStringLiteral("links")).toList(),
                       map.value(QStringLiteral("endsLine")).toBool()});
    for (int i = 0; i < blocks_.back().links.size(); ++i) links_.emplace_back(int(blocks_.size() - 1), i);
  }
  // Old positions may lie outside the new blocks, and selectedText indexes blocks_ by them
  // unchecked, so the selection is dropped together with the text.
  anchor_ = active_ = {};
  first_ = last_ = 0;
  estimate();
  changingRows_ = false;
  endResetModel();
  Q_EMIT blocksChanged();
  Q_EMIT selectionChanged();
  updateWindow();
}

void PlainBodyLayout::setWidth(qreal width) {
  if (width == width_) return;
  width_ = width;
  // Shown blocks report their new heights themselves; the others are
  // estimated again for the new width.
  for (size_t i = 0; i < blocks_.size(); ++i)
    if (i < first_ || i >= last_) blocks_[i].measured = false;
  estimate();
  Q_EMIT widthChanged();
  updateWindow();
}

void PlainBodyLayout::setFont(const QFont& font) {
  if (font == font_) return;
  font_ = font;
  estimate();
  Q_EMIT fontChanged();
  updateWindow();
}

void PlainBodyLayout::setLineSpacing(qreal spacing) {
  if (spacing == lineSpacing_) return;
  lineSpacing_ = spacing;
  estimate();
  Q_EMIT fontChanged();
  updateWindow();
}

// Counts lines as if each character had the average width, with at least one for each stretch
// between newlines. At 400 wide and 8 per character a line holds 50, so stretches of 120, 0 and 30
// characters make 3 + 1 + 1 = 5 lines.
qreal PlainBodyLayout::estimatedHeight(const Block& block) const {
  const qreal perLine = width_ > 0 && charWidth_ > 0 ? std::max<qreal>(1, std::floor(width_ / charWidth_)) : 80;
  qreal lines = 0;
  qsizetype start = 0;
  for (;;) {
    const qsizetype end = block.text.indexOf(u'\n', start);
    const qsizetype length = (end < 0 ? block.text.size() : end) - start;
    lines += std::max<qreal>(1, std::ceil(length / perLine));
    if (end < 0) break;
    start = end + 1;
  }
  return lines * lineHeight_;
}

namespace {

// The average width of a character of prose in `font`. Measuring shapes the
// sample, which costs as much as laying out a paragraph, and the bodies of
// the reader share their fonts: each is measured once. Main thread only.
qreal proseCharWidth(const QFont& font) {
  static QHash<QFont, qreal> widths;
  if (const auto known = widths.constFind(font); known != widths.cend()) return *known;
  const QString prose = QStringLiteral("The quarterly numbers are in, and the call is on Thursday at ten.");
  const qreal width = QFontMetricsF(font).horizontalAdvance(prose) / prose.size();
  // A handful in practice; bounded whatever a caller sets.
  if (widths.size() >= 16) widths.clear();
  widths.insert(font, width);
  return width;
}

}  // namespace

void PlainBodyLayout::estimate() {
  charWidth_ = proseCharWidth(font_);
  lineHeight_ = QFontMetricsF(font_).height() + lineSpacing_;
  for (auto& block : blocks_)
    if (!block.measured) block.height = estimatedHeight(block);
  updateTops(0);
}

// tops_[from] must already be right; the tops after it are summed again. With no blocks tops_ is
// {0}, so the content height is 0.
void PlainBodyLayout::updateTops(size_t from) {
  tops_.resize(blocks_.size() + 1);
  if (from == 0) tops_[0] = 0;
  for (size_t i = from; i < blocks_.size(); ++i) tops_[i + 1] = tops_[i] + blocks_[i].height;
  Q_EMIT heightsChanged();
}

void PlainBodyLayout::setViewport(qreal top, qreal bottom) {
  if (top == viewTop_ && bottom == viewBottom_) return;
  viewTop_ = top;
  viewBottom_ = bottom;
  updateWindow();
}

qreal PlainBodyLayout::setMeasuredHeight(int index, qreal height) {
  if (index < 0 || size_t(index) >= blocks_.size() || height <= 0) return 0;
  Block& block = blocks_[index];
  block.measured = true;
  const qreal moved = height - block.height;
  // A report equal to the estimate still marks the block measured, but moves nothing and emits
  // nothing.
  if (moved == 0) return 0;
  block.height = height;
  updateTops(index);
  updateWindow();
  // A block that starts above the viewport and grows from 50 to 80 answers 30. Its own top doesn't
  // depend on its height, so only the tops after it have moved.
  return tops_[index] < viewTop_ ? moved : 0;
}

void PlainBodyLayout::updateWindow() {
  if (changingRows_) {
    // A delegate made inside a change of rows reports its height: the
    // rows change again once that change is over.
    if (!windowPending_) {
      windowPending_ = true;
      // Reports that arrive before the timer fires share this one call. The flag is cleared first
      // so that the call can schedule another, and `this` as context drops the timer if the object
      // is destroyed.
      QTimer::singleShot(0, this, [this] {
        windowPending_ = false;
        updateWindow();
      });
    }
    return;
  }
  // With ten blocks of 100 and a viewport from 300 to 500, the margin is 100 and the range 200 to
  // 600. Block 2 is the first to end past 200 and block 6 the first to start at 600 or later, so
  // [2, 6) is shown.
  const qreal margin = std::max<qreal>(0, viewBottom_ - viewTop_) / 2;
  const qreal top = viewTop_ - margin;
  const qreal bottom = viewBottom_ + margin;
  // Blocks whose span meets [top, bottom]; at least one when there is any.
  size_t first = std::upper_bound(tops_.begin() + 1, tops_.end(), top) - tops_.begin() - 1;
  size_t last = std::lower_bound(tops_.begin(), tops_.end() - 1, bottom) - tops_.begin();
  first = std::min(first, blocks_.empty() ? size_t(0) : blocks_.size() - 1);
  last = std::clamp(last, std::min(first + 1, blocks_.size()), blocks_.size());
  if (first == first_ && last == last_) return;

  changingRows_ = true;
  const qreal oldTop = windowTop();
  // Ranges without a common block can't be turned into each other by adding and removing at the
  // ends, so the model resets.
  if (first >= last_ || last <= first_ || first_ == last_) {
    beginResetModel();
    first_ = first;
    last_ = last;
    endResetModel();
  } else {
    // The front goes first, so rows at the back are counted from the new first_: from [2, 6) to
    // [4, 8), rows 0 to 1 are removed, then rows 2 to 3 inserted. Each bound changes between its
    // begin and end calls because rowCount is computed from it.
    if (first < first_) {
      beginInsertRows({}, 0, int(first_ - first) - 1);
      first_ = first;
      endInsertRows();
    } else if (first > first_) {
      beginRemoveRows({}, 0, int(first - first_) - 1);
      first_ = first;
      endRemoveRows();
    }
    if (last > last_) {
      beginInsertRows({}, int(last_ - first_), int(last - first_) - 1);
      last_ = last;
      endInsertRows();
    } else if (last < last_) {
      beginRemoveRows({}, int(last - first_), int(last_ - first_) - 1);
      last_ = last;
      endRemoveRows();
    }
  }
  changingRows_ = false;
  // windowTop notifies through heightsChanged, and it moves with first_ even when no height
  // changed.
  if (windowTop() != oldTop) Q_EMIT heightsChanged();
}

int PlainBodyLayout::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(last_ - first_);
}

QVariant PlainBodyLayout::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  // Rows count from the start of the window: with first_ at 4, row 0 is block 4.
  const size_t at = first_ + index.row();
  const Block& block = blocks_[at];
  switch (role) {
    case TextRole: return block.text;
    case LinksRole: return block.links;
    case BlockRole: return int(at);
  }
  return {};
}

QHash<int, QByteArray> PlainBodyLayout::roleNames() const {
  return {{TextRole, "blockText"}, {LinksRole, "links"}, {BlockRole, "block"}};
}

qreal PlainBodyLayout::blockTop(int block) const {
  return block >= 0 && size_t(block) < tops_.size() ? tops_[block] : contentHeight();
}

int PlainBodyLayout::blockLength(int block) const {
  return block >= 0 && size_t(block) < blocks_.size() ? int(blocks_[block].text.size()) : 0;
}

QVariantMap PlainBodyLayout::link(int index) const {
  if (index < 0 || size_t(index) >= links_.size()) return {};
  const auto [block, i] = links_[size_t(index)];
  QVariantMap link = blocks_[size_t(block)].links.at(i).toMap();
  link.insert(QStringLiteral("block"), block);
  return link;
}

PlainBodyLayout::Position PlainBodyLayout::clamped(int block, int offset) const {
  if (blocks_.empty()) return {};
  block = std::clamp(block, 0, int(blocks_.size()) - 1);
  return {block, std::clamp(offset, 0, int(blocks_[block].text.size()))};
}

void PlainBodyLayout::setSelection(Position anchor, Position active) {
  if (anchor == anchor_ && active == active_) return;
  anchor_ = anchor;
  active_ = active;
  Q_EMIT selectionChanged();
}

void PlainBodyLayout::select(int anchorBlock, int anchorOffset, int activeBlock, int activeOffset) {
  setSelection(clamped(anchorBlock, anchorOffset), clamped(activeBlock, activeOffset));
}

void PlainBodyLayout::extendSelection(int block, int offset) { setSelection(anchor_, clamped(block, offset)); }

void PlainBodyLayout::selectAll() {
  if (blocks_.empty()) return;
  setSelection({}, {int(blocks_.size()) - 1, int(blocks_.back().text.size())});
}

// Collapses onto the active end, so a later extendSelection starts from there.
void PlainBodyLayout::clearSelection() { setSelection(active_, active_); }

QVariantList PlainBodyLayout::selectionIn(int block) const {
  // Positions order by block, then offset, so a backward selection works the same. From {3, 2} to
  // {1, 5}, block 1 gives 5 to its end, block 2 its whole length and block 3 gives 0 to 2.
  const auto [start, end] = std::minmax(anchor_, active_);
  if (start == end || block < start.block || block > end.block || size_t(block) >= blocks_.size()) return {};
  const int from = block == start.block ? start.offset : 0;
  const int to = block == end.block ? end.offset : int(blocks_[block].text.size());
  return {from, to};
}

QString PlainBodyLayout::selectedText() const {
  const auto [start, end] = std::minmax(anchor_, active_);
  QString text;
  if (start == end) return text;
  for (int i = start.block; i <= end.block; ++i) {
    const QString& plain = blocks_[i].text;
    const int from = i == start.block ? start.offset : 0;
    const int to = i == end.block ? end.offset : int(plain.size());
    text += QStringView(plain).mid(from, to - from);
    // A block that doesn't end a line joins the next with nothing between, and the last selected
    // block adds no newline.
    if (i < end.block && blocks_[i].endsLine) text += u'\n';
  }
  return text;
}

void PlainBodyLayout::copy() const {
  if (!hasSelection()) return;
  if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(selectedText());
}

}  // namespace quillmere
