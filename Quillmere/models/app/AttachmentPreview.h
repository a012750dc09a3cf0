#pragma once

#include <filesystem>

#include <QObject>
#include <QString>
#include <QUrl>

#include "models/app/PreviewKind.h"

namespace quillmere {

class AppModel;

// What the preview window shows of an attachment file: a picture, text, or
// nothing (such files go to their default application instead). Main
// thread only.
class AttachmentPreview : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  // A file is being previewed.
  Q_PROPERTY(bool isShown READ isShown NOTIFY fileChanged)
  Q_PROPERTY(QString title READ title NOTIFY fileChanged)
  // "image", "text" or "" with nothing shown.
  Q_PROPERTY(QString kind READ kindName NOTIFY fileChanged)
  Q_PROPERTY(QUrl source READ source NOTIFY fileChanged)
  // The start of a text file, at most kMaxText bytes of it.
  Q_PROPERTY(QString text READ text NOTIFY fileChanged)

 public:
  using Kind = PreviewKind;
  static constexpr qint64 kMaxText = 1 << 20;

  explicit AttachmentPreview(QObject* parent = nullptr);

  AppModel* app() const { return app_; }
  void setApp(AppModel* app);
  bool isShown() const { return kind_ != Kind::none; }
  QString title() const { return title_; }
  QString kindName() const;
  QUrl source() const { return source_; }
  QString text() const { return text_; }
  // The window was closed: the model forgets the file.
  Q_INVOKABLE void close();
  Q_INVOKABLE void openInApplication();

 Q_SIGNALS:
  void appChanged();
  void fileChanged();

 private:
  void follow();

  AppModel* app_ = nullptr;
  QMetaObject::Connection connection_;
  Kind kind_ = Kind::none;
  QString title_;
  QUrl source_;
  QString text_;
};

}  // namespace quillmere
