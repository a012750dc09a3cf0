/*
 * Turns each agent's installation and registration into the row maps the view draws, and runs the
 * set-ups and removals that change them. reload() builds fresh rows through sortedKinds() and
 * rowState(). act() picks the direction, perform() marks the agent as working and hands the job to
 * the background, and finished() comes back by a queued call to record the outcome. working_ and
 * problems_ feed rowState(), so they must be changed before reload() for the rows to show it.
 */
#include "models/settings/ConnectionSettings.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QVariantMap>

#include "agent/AgentSetup.h"
#include "models/app/AppModel.h"
#include "models/base/Background.h"

namespace quillmere {
namespace {

QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

std::optional<AgentKind> kindOf(const QString& raw) { return agent::kindFromRawValue(raw.toStdString()); }

bool fileExists(const std::filesystem::path& path) {
  // The error_code overload returns false instead of throwing, so a path that can't be examined
  // counts as missing.
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

ConnectionSettings::ConnectionSettings(QObject* parent)
    : ConnectionSettings(AgentEnvironment::standard(), nullptr, parent) {}

ConnectionSettings::ConnectionSettings(AgentEnvironment environment, std::shared_ptr<Desktop> desktop, QObject* parent)
    : QObject(parent), environment_(std::move(environment)), desktop_(std::move(desktop)) {
  reload();
}

void ConnectionSettings::setApp(AppModel* app) {
  if (app_ == app) return;
  app_ = app;
  Q_EMIT appChanged();
}

void ConnectionSettings::setBindings(SettingsBindings* bindings) {
  if (bindings_ == bindings) return;
  // Without this a replaced bindings object that lives on would still raise enabledChanged here.
  if (bindings_) disconnect(bindings_, nullptr, this, nullptr);
  bindings_ = bindings;
  if (bindings_) connect(bindings_, &SettingsBindings::mcpEnabledChanged, this, &ConnectionSettings::enabledChanged);
  Q_EMIT bindingsChanged();
  // The new bindings may hold another value, so the switch must be read again although no setting
  // changed.
  Q_EMIT enabledChanged();
}

void ConnectionSettings::setEnvironment(AgentEnvironment environment) {
  environment_ = std::move(environment);
  reload();
}

bool ConnectionSettings::enabled() const { return bindings_ && bindings_->mcpEnabled(); }

void ConnectionSettings::setEnabled(bool on) {
  if (bindings_) bindings_->setMcpEnabled(on);
}

// The desktop given at construction wins, then the application model's. With neither, a static
// Desktop::none() keeps the returned reference valid.
Desktop& ConnectionSettings::desktop() const {
  if (desktop_) return *desktop_;
  if (app_) return app_->desktop();
  static auto none = Desktop::none();
  return *none;
}

std::vector<AgentKind> ConnectionSettings::sortedKinds() const {
  std::vector<AgentKind> installed, others;
  for (AgentKind kind : agent::allKinds()) (agent::isInstalled(kind, environment_) ? installed : others).push_back(kind);
  installed.insert(installed.end(), others.begin(), others.end());
  return installed;
}

ConnectionSettings::RowState ConnectionSettings::rowState(AgentKind kind) const {
  // Status and action are chosen separately from this one reading: after a failed set-up of an
  // unregistered agent the row shows the problem in "danger" while the button still offers "Set
  // Up".
  const auto state = agent::registration(kind, environment_).state;
  RowState row;
  // The status line: the first rule that applies.
  if (auto problem = problems_.find(kind); problem != problems_.end()) {
    row.status = problem->second;
    row.tone = QStringLiteral("danger");
  } else if (state == AgentRegistration::State::thisCopy) {
    row.status = QStringLiteral("Connected");
    row.tone = QStringLiteral("success");
  } else if (state == AgentRegistration::State::otherCopy) {
    row.status = QStringLiteral("Set up for another copy of Quillmere");
    row.tone = QStringLiteral("warning");
  } else {
    row.status = agent::isInstalled(kind, environment_) ? text(agent::kindLine(kind)) : QStringLiteral("Not installed");
    row.tone = QStringLiteral("secondaryText");
  }
  // The action control, likewise.
  if (isWorking(kind)) {
    row.action = QStringLiteral("working");
  } else if (state == AgentRegistration::State::none) {
    row.action = QStringLiteral("setUp");
    row.actionTitle = QStringLiteral("Set Up");
  } else if (state == AgentRegistration::State::otherCopy) {
    row.action = QStringLiteral("update");
    row.actionTitle = QStringLiteral("Update");
  } else {
    row.action = QStringLiteral("remove");
    row.actionTitle = QStringLiteral("Remove");
  }
  return row;
}

void ConnectionSettings::reload() {
  auto rows = readRows();
  if (rows == rows_) return;
  rows_ = std::move(rows);
  Q_EMIT rowsChanged();
}

QVariantList ConnectionSettings::readRows() const {
  QVariantList rows;
  for (AgentKind kind : sortedKinds()) {
    const RowState state = rowState(kind);
    QVariantMap row;
    row[QStringLiteral("kind")] = text(agent::rawValue(kind));
    row[QStringLiteral("name")] = text(agent::displayName(kind));
    row[QStringLiteral("status")] = state.status;
    row[QStringLiteral("tone")] = state.tone;
    row[QStringLiteral("action")] = state.action;
    row[QStringLiteral("actionTitle")] = state.actionTitle;
    row[QStringLiteral("logo")] = text(agent::rawValue(kind));
    row[QStringLiteral("logoTinted")] = agent::logoIsTemplate(kind);
    row[QStringLiteral("hasCommandLine")] = agent::commandLine(kind, environment_.executablePath).has_value();
    row[QStringLiteral("settingsFileExists")] = fileExists(agent::settingsFileURL(kind, environment_));
    rows.append(row);
  }
  return rows;
}

void ConnectionSettings::perform(AgentKind kind, bool install) {
  if (isWorking(kind)) return;
  // Marked before the job starts, so a second click finds isWorking() true and returns.
  working_.insert(kind);
  // The old failure goes before reload(), so the row shows the agent's plain state while the new
  // attempt runs.
  problems_.erase(kind);
  reload();

  QPointer<ConnectionSettings> self(this);
  auto done = [self, kind, install](std::optional<std::string> failure) {
    // With the application object as context the lambda runs in that object's thread, even when
    // done is called from a worker. self is tested only there, so the model can't be destroyed
    // between the test and the call.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, kind, install, failure] {
          if (self) self->finished(kind, install, failure);
        },
        Qt::QueuedConnection);
  };
  agent::Executor executor = [](std::function<void(std::stop_token)> work) { Background::start(std::move(work)); };
  if (install) {
    agent::install(kind, environment_, executor, done);
  } else {
    agent::uninstall(kind, environment_, executor, done);
  }
}

void ConnectionSettings::finished(AgentKind kind, bool install, const std::optional<std::string>& failure) {
  if (failure) {
    problems_[kind] = QString::fromStdString(*failure);
  } else if (install) {
    setEnabled(true);  // setting up any agent switches sharing on
  }
  // Must come before reload(), or the row would still say "working".
  working_.erase(kind);
  // Counts ended actions, failed ones too. The rows are reloaded before the two signals, so their
  // receivers read the new state.
  ++refresh_;
  reload();
  Q_EMIT refreshChanged();
  Q_EMIT actionFinished(text(agent::rawValue(kind)));
}

void ConnectionSettings::act(const QString& raw) {
  auto kind = kindOf(raw);
  if (!kind || isWorking(*kind)) return;
  // The registration is read now, not taken from the row, which may be out of date. Only thisCopy
  // is removed; none and otherCopy both lead to a set-up.
  perform(*kind, agent::registration(*kind, environment_).state != AgentRegistration::State::thisCopy);
}

void ConnectionSettings::copyCommandLine(const QString& raw) {
  auto kind = kindOf(raw);
  if (!kind) return;
  if (auto line = agent::commandLine(*kind, environment_.executablePath, environment_.serverVariables))
    desktop().copyToClipboard(*line);
}

void ConnectionSettings::copyConfiguration(const QString& raw) {
  if (auto kind = kindOf(raw))
    desktop().copyToClipboard(
        agent::configurationSnippet(*kind, environment_.executablePath, environment_.serverVariables));
}

void ConnectionSettings::showSettingsFile(const QString& raw) {
  auto kind = kindOf(raw);
  if (!kind) return;
  const auto file = agent::settingsFileURL(*kind, environment_);
  // Tested again at the click, since the file may have gone after the rows were read.
  if (fileExists(file)) desktop().showInFolder(file);
}

void ConnectionSettings::copyAnotherAgent() {
  desktop().copyToClipboard(
      agent::configurationSnippet(AgentKind::claudeDesktop, environment_.executablePath, environment_.serverVariables));
}

AppModel* ConnectionSettings::app() const { return app_; }

}  // namespace quillmere
