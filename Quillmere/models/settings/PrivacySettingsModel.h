#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "models/settings/SettingsBindings.h"

namespace quillmere {

class AppModel;

class AvatarStore;

// What the Privacy pane does beyond binding its switches: the sender-picture
// switch and "Clear Picture Cache" let every sender without a picture be
// looked up again, the cache folder is emptied by deleting and recreating
// it, the desktop-search switch goes through the application model and is
// read from the settings file each time it is asked for, and the data
// folder is shown in the file manager. Nothing here reports an error.
// Main thread only; the model, the bindings and the picture store must
// outlive the pane.
class PrivacySettingsModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(quillmere::SettingsBindings* bindings READ bindings WRITE setBindings NOTIFY bindingsChanged)
  Q_PROPERTY(bool cleared READ cleared NOTIFY clearedChanged)
  Q_PROPERTY(bool indexInSearch READ indexInSearch WRITE setIndexInSearch NOTIFY indexInSearchChanged)
  Q_PROPERTY(QString mailFolderText READ mailFolderText CONSTANT)
  Q_PROPERTY(QString passwordsText READ passwordsText CONSTANT)

 public:
  // Over the application's picture store, or the given one (tests).
  explicit PrivacySettingsModel(QObject* parent = nullptr);
  explicit PrivacySettingsModel(AvatarStore& pictures, QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);
  SettingsBindings* bindings() const { return bindings_; }
  void setBindings(SettingsBindings* bindings);

  // The cache was cleared while this pane exists.
  bool cleared() const { return cleared_; }
  // The stored "indexInSpotlight", true unless it is the Boolean false.
  bool indexInSearch() const;
  void setIndexInSearch(bool on);
  // Fixed texts: where data and passwords live on this platform.
  static QString mailFolderText() { return QStringLiteral("~/.local/share/Quillmere"); }
  static QString passwordsText() { return QStringLiteral("Your keyring"); }

  // The view calls this when the pane comes on screen: the desktop-search
  // switch is read again.
  Q_INVOKABLE void shown();
  // "Look up sender pictures": stores the key, then forgets the look-ups tried.
  Q_INVOKABLE void setLookUpSenderPictures(bool on);
  // Deletes the picture folder with its pictures and miss markers, makes it
  // again and forgets the look-ups tried; pictures in memory stay.
  Q_INVOKABLE void clearPictureCache();
  Q_INVOKABLE void showMailFolder();

 Q_SIGNALS:
  void appChanged();
  void bindingsChanged();
  void clearedChanged();
  void indexInSearchChanged();

 private:
  AvatarStore& pictures_;
  QPointer<AppModel> app_;
  QPointer<SettingsBindings> bindings_;
  bool cleared_ = false;
};

}  // namespace quillmere
