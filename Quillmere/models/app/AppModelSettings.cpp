// The model's own settings: read at start, and written on every
// assignment of the values it keeps (the parts keep theirs).
#include "model/JSON.h"
#include "models/base/AppLog.h"
#include "models/app/AppModel.h"
#include "models/app/Appearance.h"
#include "models/base/Assign.h"
#include "models/app/Preferences.h"
#include "platform/SettingsWriter.h"

namespace quillmere {

// Loads the stored preferences into the model's fields and saves them again when a setter runs. A
// missing or unrecognised split name falls back to people, and an unset image choice to true. The
// setters for kept values assign the field first, save even when nothing changed, and emit their
// signal only on a change, after the save call. Loading fills the fields directly and emits
// nothing.
void AppModel::readSettings() {
  inboxSplit_ = fromRawValue<InboxSplit>(settings_.string("inboxSplit", "")).value_or(InboxSplit::people);
  undoSendDelay_ = settings_.number("undoSendDelay", kDefaultUndoSendDelay);
  loadRemoteImages_ = Preferences::storedBoolean(settings_, "loadRemoteImages").value_or(true);
  snippets_ = Snippet::loadAll(settings_);
}

void AppModel::writeSetting(const char* key, const nlohmann::json& value) {
  // The handler captures nothing from the model, so it can run after the model is gone. A failed
  // save is logged and the field keeps its new value.
  SettingsWriter::shared().set(settings_.file(), key, value, [](const std::string& key, const std::string& message) {
    appLog().error("Quillmere: couldn't save the setting %s: %s", key.c_str(), message.c_str());
  });
}

void AppModel::setUndoSendDelay(double seconds) {
  bool changed = assign(undoSendDelay_, seconds);
  writeSetting("undoSendDelay", undoSendDelay_);
  if (changed) Q_EMIT undoSendDelayChanged();
}

void AppModel::setLoadRemoteImages(bool load) {
  bool changed = assign(loadRemoteImages_, load);
  writeSetting("loadRemoteImages", loadRemoteImages_);
  if (changed) Q_EMIT loadRemoteImagesChanged();
}

void AppModel::setSnippets(std::vector<Snippet> snippets) {
  bool changed = assign(snippets_, std::move(snippets));
  // Saves from the field, since the parameter has been moved from.
  Snippet::saveAll(settings_, snippets_);
  if (changed) Q_EMIT snippetsChanged();
}

void AppModel::toggleDarkMode() {
  // Flips what is showing now: dark stores light, anything else stores dark.
  bool dark = Appearance::shared()->isDark();
  writeSetting("appearance", std::string(Preferences::rawValue(dark ? Preferences::Appearance::light
                                                                    : Preferences::Appearance::dark)));
  Appearance::shared()->apply(Preferences::appearance());
}

}  // namespace quillmere
