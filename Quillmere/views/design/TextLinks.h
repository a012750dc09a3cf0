#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace quillmere {

// Live links in a TextEdit's plain text: each range of `links` (maps of
// `start`, `end` in the text's UTF-16 units, and `url`) becomes an anchor
// in `color`, which the TextEdit's linkAt and linkActivated report. The
// text itself is left as it is, so positions in it stay those of the
// plain text. Applied again after each change of the text. Main thread only.
//
//   TextEdit { id: edit; TextLinks { document: edit.textDocument; links: [...]; color: Theme.accent } }
class TextLinks : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY changed)
  Q_PROPERTY(QVariantList links READ links WRITE setLinks NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

 public:
  using QObject::QObject;

  QQuickTextDocument* document() const { return document_; }
  void setDocument(QQuickTextDocument* document);
  QVariantList links() const { return links_; }
  void setLinks(const QVariantList& links);
  QColor color() const { return color_; }
  void setColor(const QColor& color);

 Q_SIGNALS:
  void changed();

 private:
  void apply();

  QPointer<QQuickTextDocument> document_;
  QVariantList links_;
  QColor color_;
  QMetaObject::Connection contents_;
  bool applying_ = false;
};

}  // namespace quillmere
