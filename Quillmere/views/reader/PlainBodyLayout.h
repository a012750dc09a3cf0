#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <utility>
#include <vector>

namespace quillmere {

// Lays out a plain body's blocks (MessageViewModel::plainBlocks) lazily:
// as a list model it holds only the blocks near the part of the body on
// screen, which a Column stacks from `windowTop`; every other block keeps
// its last measured height, or an estimate from the font until it is
// first shown. It also holds the selection across blocks, as positions in
// the blocks' plain text, and copies it. Main thread only.
//
//   PlainBodyLayout { id: layout; blocks: vm.plainBlocks; width: w; font: f }
//   Column { y: layout.windowTop; Repeater { model: layout; delegate: TextEdit {...} } }
class PlainBodyLayout : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList blocks READ blocks WRITE setBlocks NOTIFY blocksChanged)
  Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
  Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
  // Space added to every line, as TextLineSpacing adds it.
  Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY fontChanged)
  Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY heightsChanged)
  Q_PROPERTY(qreal windowTop READ windowTop NOTIFY heightsChanged)
  Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
  // The links of all the blocks, in the order of the text.
  Q_PROPERTY(int linkCount READ linkCount NOTIFY blocksChanged)

 public:
  // Named blockText, links and block; blockText is not `text`, so that a
  // TextEdit delegate can take its text after it has its width.
  enum Role { TextRole = Qt::UserRole + 1, LinksRole, BlockRole };

  using QAbstractListModel::QAbstractListModel;

  QVariantList blocks() const { return source_; }
  void setBlocks(const QVariantList& blocks);
  qreal width() const { return width_; }
  void setWidth(qreal width);
  QFont font() const { return font_; }
  void setFont(const QFont& font);
  qreal lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(qreal spacing);
  qreal contentHeight() const { return tops_.empty() ? 0 : tops_.back(); }
  qreal windowTop() const { return first_ < tops_.size() ? tops_[first_] : 0; }
  bool hasSelection() const { return anchor_ != active_; }
  int linkCount() const { return int(links_.size()); }

  // The part of the body on screen, in its own coordinates; the blocks
  // within half its height of it are shown.
  Q_INVOKABLE void setViewport(qreal top, qreal bottom);
  // A shown block's height as laid out. Answers how far that moved what
  // lies below it when the block starts above the viewport (so the view
  // can keep what is on screen still), else 0.
  Q_INVOKABLE qreal setMeasuredHeight(int block, qreal height);

  // Where a block starts in the body (measured or estimated), and its
  // length in its plain text.
  Q_INVOKABLE qreal blockTop(int block) const;
  Q_INVOKABLE int blockLength(int block) const;
  // The link of that index among all the blocks' (see linkCount): its
  // block, its start and end in the block's text and its url; an empty map
  // when there is none.
  Q_INVOKABLE QVariantMap link(int index) const;

  Q_INVOKABLE void select(int anchorBlock, int anchorPosition, int activeBlock, int activePosition);
  // Moves the selection's active end, keeping its anchor.
  Q_INVOKABLE void extendSelection(int block, int position);
  Q_INVOKABLE void selectAll();
  Q_INVOKABLE void clearSelection();
  // [start, end] of the selection inside the block, or [] when none.
  Q_INVOKABLE QVariantList selectionIn(int block) const;
  // The selected text, line breaks between blocks where the text has them.
  Q_INVOKABLE QString selectedText() const;
  Q_INVOKABLE void copy() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void blocksChanged();
  void widthChanged();
  void fontChanged();
  void heightsChanged();
  void selectionChanged();

 private:
  struct Block {
    QString text;
    QVariantList links;
    bool endsLine = false;
    qreal height = 0;
    bool measured = false;
  };
  struct Position {
    int block = 0;
    int offset = 0;
    auto operator<=>(const Position&) const = default;
  };

  qreal estimatedHeight(const Block& block) const;
  // Estimates every block not measured at this width, then the tops.
  void estimate();
  void updateTops(size_t from);
  // Shows the blocks near the viewport; later when asked from inside a
  // change of the shown rows (a new delegate reporting its height).
  void updateWindow();
  Position clamped(int block, int offset) const;
  void setSelection(Position anchor, Position active);

  QVariantList source_;
  std::vector<Block> blocks_;
  std::vector<std::pair<int, int>> links_;  // of all blocks: (block, its link)
  std::vector<qreal> tops_;  // tops_[i]: top of block i; the last: the whole height
  qreal width_ = 0;
  QFont font_;
  qreal lineSpacing_ = 0;
  qreal charWidth_ = 0;   // of prose in the font
  qreal lineHeight_ = 0;  // with the spacing
  qreal viewTop_ = 0;
  qreal viewBottom_ = 1000;  // before the view says: the top of the body
  size_t first_ = 0;         // shown blocks: [first_, last_)
  size_t last_ = 0;
  bool changingRows_ = false;
  bool windowPending_ = false;
  Position anchor_;
  Position active_;
};

}  // namespace quillmere
