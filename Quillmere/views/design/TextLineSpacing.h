#pragma once

#include <QObject>
#include <QTextDocument>
#include <QPointer>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QtQml/qqmlregistration.h>

namespace quillmere {

// Extra space between the lines of a TextEdit, which has no line height of
// its own: every block of its document gets `spacing` points of leading,
// again after each change of the text. A changed part gets it before the
// document lays that part out, so new text is laid out once. Rich text
// takes it from the document's default style sheet, which this sets, as it
// is read. With `hangingBullets`, a line that starts with a bullet ("•",
// "-", "*" or "–" and a space) hangs its bullet in the margin, so that its
// wrapped lines start under its text. Main thread only.
//
//   TextEdit { id: edit; TextLineSpacing { document: edit.textDocument; spacing: 4 } }
class TextLineSpacing : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
  Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
  Q_PROPERTY(bool hangingBullets READ hangingBullets WRITE setHangingBullets NOTIFY hangingBulletsChanged)

 public:
  using QObject::QObject;

  QQuickTextDocument* document() const { return document_; }
  void setDocument(QQuickTextDocument* document);
  qreal spacing() const { return spacing_; }
  void setSpacing(qreal spacing);
  bool hangingBullets() const { return hangingBullets_; }
  void setHangingBullets(bool hanging);

 Q_SIGNALS:
  void documentChanged();
  void spacingChanged();
  void hangingBulletsChanged();

 private:
  // Gives the blocks from `from` to `to` (positions) the spacing.
  void apply(int from, int to);
  void applyAll();
  // The blocks from `first` on to `to`, one by one: spacing and each
  // bullet's hanging indent.
  void applyByBlock(QTextBlock first, int to);
  void useStyleSheet();

  QPointer<QQuickTextDocument> document_;
  QMetaObject::Connection contents_;
  qreal spacing_ = 0;
  bool hangingBullets_ = false;
  bool applying_ = false;
};

}  // namespace quillmere
