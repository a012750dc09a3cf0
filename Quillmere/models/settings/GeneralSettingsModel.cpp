/*
 * Keeps a snapshot of the general settings as list indexes, switches and account options for the
 * view. refresh() rebuilds it from the bindings and the application model, whose change signals
 * call it, so the setters for those settings only write to the source and the new value returns
 * that way. Launch at login and automatic updates work differently: they are read in the
 * constructor, held in state_, and passed on to the system only once shown() has been called.
 */
#include "models/settings/GeneralSettingsModel.h"

#include <QUrl>
#include <QVariantMap>

#include "models/app/AppModel.h"
#include "models/app/Appearance.h"
#include "models/app/Mailbox.h"
#include "models/app/Preferences.h"
#include "models/app/Updater.h"
#include "models/palette/MenuCommands.h"
#include "models/sidebar/AccountPickerRow.h"

namespace quillmere {

namespace {

QString qText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QVariantMap option(const QString& value, const QString& title) {
  return {{QStringLiteral("value"), value}, {QStringLiteral("title"), title}};
}

// The options of an enumeration, titled by their raw value with the first
// letter in upper case.
template <RawValueEnum E>
QVariantList capitalisedOptions() {
  QVariantList options;
  for (E value : allCases<E>()) {
    // Only the title changes: a raw value "dark" would keep "dark" as its value and be titled
    // "Dark".
    QString raw = qText(rawValue(value));
    options.append(option(raw, raw.left(1).toUpper() + raw.mid(1)));
  }
  return options;
}

// Gives -1 when nothing matches. refresh() raises that to 0 with std::max, so an unknown stored
// value shows as the first option.
int indexOf(const QVariantList& options, const QString& value, const char* role = "value") {
  for (qsizetype i = 0; i < options.size(); ++i)
    if (options[i].toMap().value(QLatin1String(role)).toString() == value) return int(i);
  return -1;
}

// The option's value, or null for an index out of range.
QVariant valueAt(const QVariantList& options, int index, const char* role = "value") {
  if (index < 0 || index >= options.size()) return {};
  return options[index].toMap().value(QLatin1String(role));
}

}  // namespace

GeneralSettingsModel::GeneralSettingsModel(QObject* parent) : QObject(parent) {
  state_.launchAtLogin = Preferences::launchesAtLogin();
  state_.autoUpdate = Updater::automaticallyDownloadsUpdates();
  refresh();
}

void GeneralSettingsModel::setApp(AppModel* app) {
  if (app_ == app) return;
  if (app_) disconnect(app_, nullptr, this, nullptr);
  app_ = app;
  if (app_) {
    // The braced list compiles only while these signals share one type; a signal with other
    // parameters needs its own connect.
    for (auto signal : {&AppModel::accountsChanged, &AppModel::inboxSplitChanged, &AppModel::undoSendDelayChanged})
      connect(app_, signal, this, &GeneralSettingsModel::refresh);
  }
  Q_EMIT appChanged();
  refresh();
}

void GeneralSettingsModel::setBindings(SettingsBindings* bindings) {
  if (bindings_ == bindings) return;
  if (bindings_) disconnect(bindings_, nullptr, this, nullptr);
  bindings_ = bindings;
  if (bindings_) {
    for (auto signal : {&SettingsBindings::markReadModeChanged, &SettingsBindings::defaultSendAccountChanged,
                        &SettingsBindings::showMenuBarItemChanged, &SettingsBindings::listDensityChanged,
                        &SettingsBindings::archiveUsedCodesChanged})
      connect(bindings_, signal, this, &GeneralSettingsModel::refresh);
    // Appearance has its own handler because a change must also be applied to the application, and
    // that only once the pane has been shown.
    connect(bindings_, &SettingsBindings::appearanceChanged, this, [this] {
      refresh();
      if (shown_) appearanceChangedTo(bindings_->appearance());
    });
  }
  Q_EMIT bindingsChanged();
  refresh();
}

QVariantList GeneralSettingsModel::appearanceOptions() { return capitalisedOptions<Preferences::Appearance>(); }

QVariantList GeneralSettingsModel::inboxSplitOptions() {
  QVariantList options;
  for (InboxSplit split : allCases<InboxSplit>()) options.append(option(qText(rawValue(split)), qText(title(split))));
  return options;
}

QVariantList GeneralSettingsModel::markReadOptions() {
  using M = Preferences::MarkReadMode;
  return {option(qText(rawValue(M::immediately)), QStringLiteral("As soon as I open it")),
          option(qText(rawValue(M::afterDelay)), QStringLiteral("After 2 seconds")),
          option(qText(rawValue(M::manually)), QStringLiteral("Only when I mark it"))};
}

QVariantList GeneralSettingsModel::densityOptions() { return capitalisedOptions<Preferences::Density>(); }

QVariantList GeneralSettingsModel::undoSendOptions() {
  QVariantList options;
  // QString::arg writes a double in its shortest general form, so 10.0 gives "10 seconds".
  for (double seconds : kUndoSendChoices)
    options.append(QVariantMap{{QStringLiteral("value"), seconds},
                               {QStringLiteral("title"), QStringLiteral("%1 seconds").arg(seconds)}});
  return options;
}

void GeneralSettingsModel::refresh() {
  // Starts from the current state, so the login and update switches carry over, and fields whose
  // source is null mostly keep their last values.
  State next = state_;
  if (bindings_) {
    next.appearanceIndex = std::max(0, indexOf(appearanceOptions(), bindings_->appearance()));
    next.markReadIndex = std::max(0, indexOf(markReadOptions(), bindings_->markReadMode()));
    next.densityIndex = std::max(0, indexOf(densityOptions(), bindings_->listDensity()));
    next.archiveCodes = bindings_->archiveUsedCodes();
    next.showMenuBarItem = bindings_->showMenuBarItem();
  }
  // This entry is in the list even without an application model, and being first it is where a
  // default account that no longer exists falls back to.
  next.accountOptions = {QVariantMap{{QStringLiteral("id"), QString()},
                                     {QStringLiteral("title"), QStringLiteral("The account I'm viewing")}}};
  if (app_) {
    for (const Account& account : app_->accounts()) next.accountOptions.append(accountPickerRow(account));
    next.inboxSplitIndex = std::max(0, indexOf(inboxSplitOptions(), qText(rawValue(app_->inboxSplit()))));
    // Unlike the other lists, a delay that matches none of the choices selects nothing instead of
    // the first entry.
    next.undoSendIndex = -1;
    for (size_t i = 0; i < std::size(kUndoSendChoices); ++i)
      if (kUndoSendChoices[i] == app_->undoSendDelay()) next.undoSendIndex = int(i);
  }
  // Has to follow the building of the options, because the index counts in the finished list: the
  // second account stands at 2, after the fixed first entry.
  next.accountIndex = bindings_ ? std::max(0, indexOf(next.accountOptions, bindings_->defaultSendAccount(), "id")) : 0;
  // Also ends the round trip when a view answers changed() by writing the same value back.
  if (next == state_) return;
  state_ = std::move(next);
  Q_EMIT changed();
}

void GeneralSettingsModel::setAppearanceIndex(int index) {
  // An index out of range gives an invalid QVariant and is ignored. state_ is left alone here; the
  // bindings' signal brings the change back through refresh().
  QVariant value = valueAt(appearanceOptions(), index);
  if (bindings_ && value.isValid()) bindings_->setAppearance(value.toString());
}

void GeneralSettingsModel::appearanceChangedTo(const QString& appearance) {
  // Text that is no known raw value is applied as the system appearance.
  Appearance::shared()->apply(
      fromRawValue<Preferences::Appearance>(appearance.toStdString()).value_or(Preferences::Appearance::system));
}

void GeneralSettingsModel::setInboxSplitIndex(int index) {
  // The range is tested while the index is signed; cast to size_t, -1 would become a huge
  // subscript.
  if (!app_ || index < 0 || index >= int(allCases<InboxSplit>().size())) return;
  app_->setInboxSplit(allCases<InboxSplit>()[size_t(index)]);
}

void GeneralSettingsModel::setMarkReadIndex(int index) {
  QVariant value = valueAt(markReadOptions(), index);
  if (bindings_ && value.isValid()) bindings_->setMarkReadMode(value.toString());
}

void GeneralSettingsModel::setDensityIndex(int index) {
  QVariant value = valueAt(densityOptions(), index);
  if (bindings_ && value.isValid()) bindings_->setListDensity(value.toString());
}

void GeneralSettingsModel::setArchiveCodes(bool on) {
  if (bindings_) bindings_->setArchiveUsedCodes(on);
}

void GeneralSettingsModel::setAccountIndex(int index) {
  // Looks in the list the view was given, not in the model's present accounts, so the index means
  // the entry the user saw. The first entry's id is a null string but still a valid QVariant, so
  // choosing it is stored too.
  QVariant id = valueAt(state_.accountOptions, index, "id");
  if (bindings_ && id.isValid()) bindings_->setDefaultSendAccount(id.toString());
}

void GeneralSettingsModel::setUndoSendIndex(int index) {
  if (!app_ || index < 0 || index >= int(std::size(kUndoSendChoices))) return;
  app_->setUndoSendDelay(kUndoSendChoices[index]);
}

void GeneralSettingsModel::setShowMenuBarItem(bool on) {
  if (bindings_) bindings_->setShowMenuBarItem(on);
}

void GeneralSettingsModel::setLaunchAtLogin(bool on) {
  if (on == state_.launchAtLogin) return;
  // Before shown() the change stays in state_ and doesn't reach the desktop.
  state_.launchAtLogin = on;
  if (shown_) {
    // The message is always the result of this, the last, call; the switch
    // then shows what the desktop has, whatever was asked.
    std::optional<std::string> failure = Preferences::setLaunchAtLogin(on);
    state_.loginError = failure ? QString::fromStdString(*failure) : QString();
    state_.launchAtLogin = Preferences::launchesAtLogin();
  }
  // Emitted even when the value read back equals the old one: if switching on fails, state_ goes
  // from true back to false, and the view must hear of that and of the error text.
  Q_EMIT changed();
}

void GeneralSettingsModel::setAutoUpdate(bool on) {
  if (on == state_.autoUpdate) return;
  state_.autoUpdate = on;
  if (shown_) {
    // Turning installs off keeps the checks on.
    Updater::setAutomaticallyChecksForUpdates(true);
    Updater::setAutomaticallyDownloadsUpdates(on);
  }
  Q_EMIT changed();
}

QString GeneralSettingsModel::versionText() { return Updater::versionText(); }

QString GeneralSettingsModel::websiteTitle() { return QUrl(QString::fromUtf8(MenuCommands::kWebsite)).host(); }

// For a mailto address QUrl::path() is the bare mail address, while host() would be empty.
QString GeneralSettingsModel::supportTitle() { return QUrl(QString::fromUtf8(MenuCommands::kSupport)).path(); }

// Nothing here sets this back, so from the first showing on, changes to appearance, login and
// updates take effect outside the model.
void GeneralSettingsModel::shown() { shown_ = true; }

void GeneralSettingsModel::checkNow() { Updater::shared().checkForUpdatesByUser(); }

void GeneralSettingsModel::openWebsite() {
  // The desktop is reached through the application model, so without one the click does nothing.
  if (app_) app_->desktop().openURL(MenuCommands::kWebsite);
}

void GeneralSettingsModel::openSupport() {
  if (app_) app_->desktop().openURL(MenuCommands::kSupport);
}

AppModel* GeneralSettingsModel::app() const { return app_; }

}  // namespace quillmere
