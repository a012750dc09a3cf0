#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "agent/AgentKind.h"
#include "desktop/Desktop.h"
#include "models/settings/SettingsBindings.h"

namespace quillmere {

class AppModel;

// What the Agents pane shows and does: the sharing switch ("mcpEnabled"
// through the bindings), the seven agents with their state, set-up and
// removal with one click, and the texts to set an agent up by hand.
//
// `rows` are read afresh from every agent's installation and registration by
// reload(), which the view calls whenever the pane is drawn anew (shown, the
// window activated) and which runs when an action starts or ends, so
// changes made outside show then. A row
// is a map of: kind (raw value), name, status, tone ("danger", "success",
// "warning" or "secondaryText": the Theme colour), action ("working", "setUp", "update" or
// "remove"), actionTitle, logo and logoTinted (the image to draw; the view
// shows "app.dashed" when the image is missing), hasCommandLine and
// settingsFileExists (the menu's first and last items).
//
// At most one action per agent runs at a time, away from the main thread;
// its end comes back here by a queued call and is dropped when the model is
// gone. Main thread only; the bindings and the application model must
// outlive it (ones set later are followed).
class ConnectionSettings : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(quillmere::SettingsBindings* bindings READ bindings WRITE setBindings NOTIFY bindingsChanged)
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
  Q_PROPERTY(int refresh READ refresh NOTIFY refreshChanged)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

 public:
  static constexpr const char* kSwitchTitle = "Allow AI agents to read my mail";
  static constexpr const char* kSwitchFooter =
      "Agents can search your mail and read conversations. They can't send, delete or change anything.";

  explicit ConnectionSettings(QObject* parent = nullptr);
  // Over other folders and another desktop (tests, the tour).
  ConnectionSettings(AgentEnvironment environment, std::shared_ptr<Desktop> desktop, QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);
  SettingsBindings* bindings() const { return bindings_; }
  void setBindings(SettingsBindings* bindings);
  const AgentEnvironment& environment() const { return environment_; }
  // Other folders or another copy to register (tests, the tour); the rows follow.
  void setEnvironment(AgentEnvironment environment);

  bool enabled() const;
  void setEnabled(bool on);
  int refresh() const { return refresh_; }

  // Installed agents first, then the others, each group in declaration order.
  std::vector<AgentKind> sortedKinds() const;
  QVariantList rows() const { return rows_; }
  QString statusLine(AgentKind kind) const { return rowState(kind).status; }
  bool isWorking(AgentKind kind) const { return working_.count(kind) > 0; }

  // Starts a set-up (install) or a removal; ignored while one runs for the agent.
  void perform(AgentKind kind, bool install);
  // The row's button: "Set Up" and "Update" set up, "Remove" removes.
  Q_INVOKABLE void act(const QString& kind);
  Q_INVOKABLE void copyCommandLine(const QString& kind);
  Q_INVOKABLE void copyConfiguration(const QString& kind);
  Q_INVOKABLE void showSettingsFile(const QString& kind);
  // "Another agent": the "mcpServers" form, as for Claude for Desktop.
  Q_INVOKABLE void copyAnotherAgent();
  // Reads the rows again; rowsChanged fires when they differ.
  Q_INVOKABLE void reload();

 Q_SIGNALS:
  void appChanged();
  void bindingsChanged();
  void enabledChanged();
  void rowsChanged();
  void refreshChanged();
  // An action ended, after the rows changed.
  void actionFinished(const QString& kind);

 private:
  struct RowState {
    QString status, tone, action, actionTitle;
  };
  RowState rowState(AgentKind kind) const;
  QVariantList readRows() const;
  void finished(AgentKind kind, bool install, const std::optional<std::string>& failure);
  Desktop& desktop() const;

  AgentEnvironment environment_;
  std::shared_ptr<Desktop> desktop_;  // when null, the application model's
  QPointer<AppModel> app_;
  QPointer<SettingsBindings> bindings_;
  int refresh_ = 0;
  QVariantList rows_;
  std::set<AgentKind> working_;
  std::map<AgentKind, QString> problems_;
};

}  // namespace quillmere
