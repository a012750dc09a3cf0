/*
 * Translates between the settings pane and the local-model manager, which owns the engine choice,
 * the downloads and the installed files. Calls from the view go to the manager by catalog id, and
 * the manager's signals come back as this object's own, upon which the rows are built afresh and
 * handed to the list model. The status has no such signal: it is announced in shown() alone, so
 * the view must call that whenever the pane appears.
 */
#include "models/settings/AISettingsModel.h"

#include <algorithm>
#include <cmath>

#include <QVariantMap>

#include "models/ai/LocalAIManager.h"
#include "models/ai/MailAI.h"
#include "models/ai/SystemModel.h"
#include "models/app/AppModel.h"

namespace quillmere {

namespace {

// The order is that of engineOptions(), since the view's index is a position in both: 2 is
// "Downloaded model" and Engine::local. Change them together.
constexpr LocalAIManager::Engine kEngines[] = {LocalAIManager::Engine::automatic, LocalAIManager::Engine::apple,
                                               LocalAIManager::Engine::local};

// The result points into the manager's catalog, or is null for an id the catalog lacks, which the
// callers below take as nothing to do.
const LocalModelSpec* entry(const LocalAIManager& manager, const QString& id) {
  const std::string key = id.toStdString();
  for (const auto& model : manager.catalog())
    if (model.id == key) return &model;
  return nullptr;
}

}  // namespace

AISettingsModel::AISettingsModel(QObject* parent)
    : AISettingsModel(LocalAIManager::shared(), SystemModel::platform(), parent) {}

AISettingsModel::AISettingsModel(LocalAIManager& manager, SystemModel& system, QObject* parent)
    : QObject(parent), manager_(manager), system_(system) {
  for (auto signal : {&LocalAIManager::installedChanged, &LocalAIManager::progressChanged,
                      &LocalAIManager::activeModelIDChanged})
    connect(&manager_, signal, this, &AISettingsModel::rowsChanged);
  // Connected here in the constructor, ahead of outside listeners, so the list model is already up
  // to date when they hear rowsChanged.
  connect(this, &AISettingsModel::rowsChanged, this, [this] { rows_->setRecords(rows()); });
  // No signal has fired yet, so the first rows are set by hand.
  rows_->setRecords(rows());
  connect(&manager_, &LocalAIManager::engineChanged, this, &AISettingsModel::engineIndexChanged);
  connect(&manager_, &LocalAIManager::downloadErrorChanged, this, &AISettingsModel::downloadErrorChanged);
}

void AISettingsModel::setApp(AppModel* app) {
  if (app_ == app) return;
  app_ = app;
  Q_EMIT appChanged();
}

bool AISettingsModel::statusReady() const {
  // Asks the same question as statusText(), so the flag and the text agree: no reason means ready.
  return !MailAI::unavailableReason(MailAI::Engines{manager_, system_}).has_value();
}

QString AISettingsModel::statusText() const {
  auto reason = MailAI::unavailableReason(MailAI::Engines{manager_, system_});
  return reason ? QString::fromStdString(*reason) : QStringLiteral("Built-in AI is ready on this computer.");
}

QVariantList AISettingsModel::engineOptions() {
  return {QVariantMap{{"title", QStringLiteral("Automatic")}}, QVariantMap{{"title", QStringLiteral("Built-in AI")}},
          QVariantMap{{"title", QStringLiteral("Downloaded model")}}};
}

QString AISettingsModel::engineFooter() const {
  if (system_.exists())
    return QStringLiteral(
        "Automatic uses Built-in AI when this computer has it, and a downloaded model otherwise. Either way, nothing "
        "you read or write leaves your computer.");
  return QStringLiteral(
      "Automatic uses a downloaded model, as this computer has no built-in AI. Nothing you read or write leaves "
      "your computer.");
}

int AISettingsModel::engineIndex() const {
  return static_cast<int>(std::find(std::begin(kEngines), std::end(kEngines), manager_.engine()) -
                          std::begin(kEngines));
}

void AISettingsModel::setEngineIndex(int index) {
  // An index outside the options, such as -1 for no selection, leaves the engine as it is.
  if (index < 0 || index >= static_cast<int>(std::size(kEngines))) return;
  manager_.setEngine(kEngines[index]);
}

QVariantList AISettingsModel::rows() const {
  QVariantList rows;
  const auto& progress = manager_.progress();
  const auto& installed = manager_.installed();
  const auto& active = manager_.activeModelID();
  for (const auto& model : manager_.catalog()) {
    auto running = progress.find(model.id);
    const bool isInstalled = installed.contains(model.id);
    const bool isActive = active == model.id;
    const double fraction = running == progress.end() ? 0 : running->second;
    // A running download wins over an installed file, so a model that is both shows as
    // "downloading".
    QString state = running != progress.end() ? QStringLiteral("downloading")
                    : isInstalled             ? QStringLiteral("installed")
                                              : QStringLiteral("notInstalled");
    // "inUse" needs the file to be installed, but "showsUse" looks only at the active id. It is
    // therefore true for a model not yet installed as well, and a view must check "state" before
    // offering the button.
    rows.append(QVariantMap{
        {"id", QString::fromStdString(model.id)},
        {"name", QString::fromStdString(model.name)},
        {"size", byteCountText(model.bytes)},
        {"summary", QString::fromStdString(model.summary)},
        {"state", state},
        {"inUse", isActive && isInstalled},
        {"showsUse", !isActive},
        {"fraction", fraction},
        {"progressText", running == progress.end() ? QString() : progressText(fraction, model.bytes)},
    });
  }
  return rows;
}

QString AISettingsModel::downloadError() const { return QString::fromStdString(manager_.downloadError().value_or("")); }

QString AISettingsModel::byteCountText(std::int64_t bytes) {
  // Below 1000 the count is exact, and a negative one reads "0 bytes".
  if (bytes < 1000) return QString::number(std::max<std::int64_t>(bytes, 0)) + (bytes == 1 ? " byte" : " bytes");
  struct Unit {
    const char* name;
    double size;
    int decimals;
  };
  // Ascending order matters: the last unit that fits wins. 806,100,000 passes KB and MB but not
  // GB, so it is divided by 1e6 and reads "806.1 MB".
  constexpr Unit units[] = {{"KB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2}, {"TB", 1e12, 2}};
  const Unit* unit = &units[0];
  for (const auto& each : units)
    if (static_cast<double>(bytes) >= each.size) unit = &each;
  double value = static_cast<double>(bytes) / unit->size;
  // KB has no decimals and so no point, which keeps the zero of "120 KB" from being trimmed below.
  QString text = QString::number(value, 'f', unit->decimals);
  // Trailing zeros after the point say nothing: "1.50 GB" is "1.5 GB".
  if (text.contains('.')) {
    while (text.endsWith('0')) text.chop(1);
    // "3.00" has become "3." by now and loses its point too.
    if (text.endsWith('.')) text.chop(1);
  }
  return text + " " + unit->name;
}

QString AISettingsModel::progressText(double fraction, std::int64_t bytes) {
  // Rounding down keeps 100% for a full fraction: 0.999 gives 99. NaN is caught first, because
  // clamp would let it through and converting it to int is undefined.
  const int percent = std::isfinite(fraction) ? static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100)) : 0;
  return QString::number(percent) + "% of " + byteCountText(bytes);
}

void AISettingsModel::shown() {
  // The scan comes first, so a view reading the status on the signal sees the folder as it is now.
  manager_.refreshInstalled();
  Q_EMIT statusChanged();
}

void AISettingsModel::download(const QString& id) {
  if (auto model = entry(manager_, id)) manager_.download(*model);
}

void AISettingsModel::cancel(const QString& id) {
  if (auto model = entry(manager_, id)) manager_.cancelDownload(*model);
}

void AISettingsModel::use(const QString& id) {
  // The lookup serves only as a check that the id is in the catalog; the manager takes the id
  // itself.
  if (entry(manager_, id)) manager_.setActiveModelID(id.toStdString());
}

void AISettingsModel::remove(const QString& id) {
  if (auto model = entry(manager_, id)) manager_.deleteModel(*model);
}

void AISettingsModel::addFromFile() { manager_.importModels(); }

void AISettingsModel::showInFileManager() {
  // The desktop is reached through the application model, so nothing happens until setApp() has
  // been given one.
  if (app_) app_->desktop().showInFolder(manager_.folder());
}

AppModel* AISettingsModel::app() const { return app_; }

}  // namespace quillmere
