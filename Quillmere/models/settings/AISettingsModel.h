#pragma once

#include <cstdint>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "models/base/RecordListModel.h"

namespace quillmere {

class AppModel;

class LocalAIManager;
class SystemModel;

// What the AI pane shows and does: the status of the system's own model,
// the engine choice, one row per catalog model with its state and buttons,
// and the manager's last error. All state and work are the local-model
// manager's; this only reads it (following its changes live) and calls it.
// Main thread only; the manager, the system model and the application model
// must outlive the pane.
class AISettingsModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(bool statusReady READ statusReady NOTIFY statusChanged)
  Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
  Q_PROPERTY(QVariantList engineOptions READ engineOptions CONSTANT)
  Q_PROPERTY(QString engineFooter READ engineFooter CONSTANT)
  Q_PROPERTY(int engineIndex READ engineIndex WRITE setEngineIndex NOTIFY engineIndexChanged)
  // Maps of "id", "name", "size", "summary", "state" ("downloading",
  // "installed" or "notInstalled"), "inUse", "showsUse", "fraction" and
  // "progressText", in catalog order.
  Q_PROPERTY(quillmere::RecordListModel* rows READ rowsModel CONSTANT)
  Q_PROPERTY(QString downloadError READ downloadError NOTIFY downloadErrorChanged)

 public:
  // Over the application's manager and system model, or given ones (tests).
  explicit AISettingsModel(QObject* parent = nullptr);
  AISettingsModel(LocalAIManager& manager, SystemModel& system, QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);

  // Whether the system's model can run; the text says so or why not.
  bool statusReady() const;
  QString statusText() const;
  // Automatic, Built-in AI, Downloaded model.
  static QVariantList engineOptions();
  // What Automatic does, naming built-in AI only on a computer that has it.
  QString engineFooter() const;
  int engineIndex() const;
  void setEngineIndex(int index);
  QVariantList rows() const;
  // rows() as a list model (by id), kept in step with rowsChanged, so a
  // download's progress redraws its row alone.
  RecordListModel* rowsModel() const { return rows_; }
  QString downloadError() const;

  // A byte count as file sizes are written: decimal units, "0 bytes",
  // "12 KB", "806.1 MB", "1.29 GB".
  static QString byteCountText(std::int64_t bytes);
  // The fraction in whole per cent, rounded down, "% of " and the size.
  static QString progressText(double fraction, std::int64_t bytes);

  // The view calls this each time the pane comes on screen: the models
  // folder is scanned again and the status read again.
  Q_INVOKABLE void shown();
  Q_INVOKABLE void download(const QString& id);
  Q_INVOKABLE void cancel(const QString& id);
  Q_INVOKABLE void use(const QString& id);
  Q_INVOKABLE void remove(const QString& id);
  Q_INVOKABLE void addFromFile();
  Q_INVOKABLE void showInFileManager();

 Q_SIGNALS:
  void appChanged();
  void statusChanged();
  void engineIndexChanged();
  void rowsChanged();
  void downloadErrorChanged();

 private:
  LocalAIManager& manager_;
  SystemModel& system_;
  QPointer<AppModel> app_;
  RecordListModel* rows_ = new RecordListModel(
      {"id", "name", "size", "summary", "state", "inUse", "showsUse", "fraction", "progressText"}, QStringLiteral("id"),
      this);
};

}  // namespace quillmere
