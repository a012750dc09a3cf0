#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "models/app/AppModel.h"

namespace quillmere {

// Sample messages for the reader's screens, shown through their view
// models over a demo application model (sample mail, no engine): a plain
// conversation, a newsletter on paper whose inline images resolve, remote
// images, a look-alike sender, a draft, attachments. Registered for the
// screens as QuillmereScreens.MessageSample.
class MessageSample : public QObject {
  Q_OBJECT
  Q_PROPERTY(quillmere::AppModel* app READ app CONSTANT)
  // The number of demo conversations to select (the bulk panel's screens);
  // `ready` turns true once they are.
  Q_PROPERTY(int selectedCount READ selectedCount WRITE setSelectedCount NOTIFY readyChanged)
  Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
  // Whether remote images load without asking (the setting).
  Q_PROPERTY(bool loadRemoteImages READ loadRemoteImages WRITE setLoadRemoteImages)
  // Where the screens' remote pictures come from (the harness's server).
  Q_PROPERTY(QString imagesBase MEMBER imagesBase_)

 public:
  explicit MessageSample(QObject* parent = nullptr);
  ~MessageSample() override;

  AppModel* app() const { return app_.get(); }
  int selectedCount() const { return selectedCount_; }
  void setSelectedCount(int count);
  bool isReady() const { return ready_; }
  bool loadRemoteImages() const { return app_->loadRemoteImages(); }
  // The setting is the harness's for its run: it goes back when the sample goes.
  void setLoadRemoteImages(bool load) {
    if (!savedRemoteImages_) savedRemoteImages_ = app_->loadRemoteImages();
    app_->setLoadRemoteImages(load);
  }

  // Shows the sample `name` in a MessageViewModel.
  Q_INVOKABLE void show(QObject* messageView, const QString& name);
  // Writes a sample attachment ("text" or "image") and previews it.
  Q_INVOKABLE void preview(const QString& kind);

  static void registerType();

 Q_SIGNALS:
  void readyChanged();

 private:
  void selectWhenListed();

  std::unique_ptr<AppModel> app_;
  QString imagesBase_;
  int selectedCount_ = 0;
  bool ready_ = true;
  std::optional<bool> savedRemoteImages_;
};

}  // namespace quillmere
