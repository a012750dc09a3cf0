#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "models/settings/SettingsBindings.h"

namespace quillmere {

class AppModel;

// What the General pane of the settings window shows and does. Pickers are
// an option list (maps of "title" and "value", or "id" for accounts) and
// the index of the option shown; the view sets the index. Stored keys go
// through the SettingsBindings, the inbox split and the Undo Send window
// through the application model, the login item through the desktop's
// autostart entry and the update switch through the Updater.
//
// The pane's handlers (applying the appearance, the login item, the update
// settings) act only on changes made after shown(), never on the values the
// pane starts with. All values notify through `changed`, which fires only
// when one of them changed. Main thread only; the model and the bindings
// must outlive it (ones set later are followed).
class GeneralSettingsModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(quillmere::SettingsBindings* bindings READ bindings WRITE setBindings NOTIFY bindingsChanged)

  Q_PROPERTY(QVariantList appearanceOptions READ appearanceOptions CONSTANT)
  Q_PROPERTY(int appearanceIndex READ appearanceIndex WRITE setAppearanceIndex NOTIFY changed)
  Q_PROPERTY(QVariantList inboxSplitOptions READ inboxSplitOptions CONSTANT)
  Q_PROPERTY(int inboxSplitIndex READ inboxSplitIndex WRITE setInboxSplitIndex NOTIFY changed)
  Q_PROPERTY(QVariantList markReadOptions READ markReadOptions CONSTANT)
  Q_PROPERTY(int markReadIndex READ markReadIndex WRITE setMarkReadIndex NOTIFY changed)
  Q_PROPERTY(QVariantList densityOptions READ densityOptions CONSTANT)
  Q_PROPERTY(int densityIndex READ densityIndex WRITE setDensityIndex NOTIFY changed)
  Q_PROPERTY(bool archiveCodes READ archiveCodes WRITE setArchiveCodes NOTIFY changed)
  Q_PROPERTY(QVariantList accountOptions READ accountOptions NOTIFY changed)
  Q_PROPERTY(int accountIndex READ accountIndex WRITE setAccountIndex NOTIFY changed)
  Q_PROPERTY(QVariantList undoSendOptions READ undoSendOptions CONSTANT)
  Q_PROPERTY(int undoSendIndex READ undoSendIndex WRITE setUndoSendIndex NOTIFY changed)
  Q_PROPERTY(bool showMenuBarItem READ showMenuBarItem WRITE setShowMenuBarItem NOTIFY changed)
  Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY changed)
  Q_PROPERTY(QString loginError READ loginError NOTIFY changed)
  Q_PROPERTY(bool autoUpdate READ autoUpdate WRITE setAutoUpdate NOTIFY changed)
  Q_PROPERTY(QString versionText READ versionText CONSTANT)
  Q_PROPERTY(QString websiteTitle READ websiteTitle CONSTANT)
  Q_PROPERTY(QString supportTitle READ supportTitle CONSTANT)

 public:
  // The undo windows offered, in seconds.
  static constexpr double kUndoSendChoices[] = {5, 8, 15, 30};

  explicit GeneralSettingsModel(QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);
  SettingsBindings* bindings() const { return bindings_; }
  void setBindings(SettingsBindings* bindings);

  // "system", "light", "dark", titled System, Light, Dark.
  static QVariantList appearanceOptions();
  int appearanceIndex() const { return state_.appearanceIndex; }
  void setAppearanceIndex(int index);
  // People, Updates, All.
  static QVariantList inboxSplitOptions();
  int inboxSplitIndex() const { return state_.inboxSplitIndex; }
  void setInboxSplitIndex(int index);
  static QVariantList markReadOptions();
  int markReadIndex() const { return state_.markReadIndex; }
  void setMarkReadIndex(int index);
  static QVariantList densityOptions();
  int densityIndex() const { return state_.densityIndex; }
  void setDensityIndex(int index);
  bool archiveCodes() const { return state_.archiveCodes; }
  void setArchiveCodes(bool on);
  // "The account I'm viewing" (id "") and then each account of the model.
  QVariantList accountOptions() const { return state_.accountOptions; }
  // An id that is no account's shows as the first option.
  int accountIndex() const { return state_.accountIndex; }
  void setAccountIndex(int index);
  // "5 seconds" ... "30 seconds".
  static QVariantList undoSendOptions();
  // -1 while the model's delay is none of the choices.
  int undoSendIndex() const { return state_.undoSendIndex; }
  void setUndoSendIndex(int index);
  bool showMenuBarItem() const { return state_.showMenuBarItem; }
  void setShowMenuBarItem(bool on);
  // Whether the autostart entry was in place when the pane was made, or
  // after the last change the pane made.
  bool launchAtLogin() const { return state_.launchAtLogin; }
  void setLaunchAtLogin(bool on);
  // The message of the last login-item change that failed; "" after a success.
  QString loginError() const { return state_.loginError; }
  // The updater's automatic installing, as read when the pane was made.
  bool autoUpdate() const { return state_.autoUpdate; }
  void setAutoUpdate(bool on);

  static QString versionText();
  // The website's domain and the support address.
  static QString websiteTitle();
  static QString supportTitle();

  // The view calls this once, when the pane is first on screen.
  Q_INVOKABLE void shown();
  bool isShown() const { return shown_; }
  Q_INVOKABLE void checkNow();
  Q_INVOKABLE void openWebsite();
  Q_INVOKABLE void openSupport();

 Q_SIGNALS:
  void appChanged();
  void bindingsChanged();
  void changed();

 private:
  struct State {
    int appearanceIndex = 0;
    int inboxSplitIndex = 0;
    int markReadIndex = 0;
    int densityIndex = 0;
    bool archiveCodes = true;
    QVariantList accountOptions;
    int accountIndex = 0;
    int undoSendIndex = -1;
    bool showMenuBarItem = true;
    bool launchAtLogin = false;
    QString loginError;
    bool autoUpdate = false;
    bool operator==(const State&) const = default;
  };

  void refresh();
  void appearanceChangedTo(const QString& appearance);

  QPointer<AppModel> app_;
  QPointer<SettingsBindings> bindings_;
  bool shown_ = false;
  State state_;
};

}  // namespace quillmere
