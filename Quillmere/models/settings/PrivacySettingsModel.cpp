/*
 * Carries out the privacy choices: search indexing, sender-picture lookups, emptying the picture
 * cache and opening the mail folder. Indexing is switched through the application model but read
 * straight from the stored settings, so its signal tells the view to read again.
 */
#include "models/settings/PrivacySettingsModel.h"

#include <filesystem>

#include "models/app/AppModel.h"
#include "models/avatar/AvatarStore.h"
#include "models/settings/SettingsBindings.h"
#include "platform/Paths.h"
#include "platform/PrivateFiles.h"
#include "platform/Settings.h"

namespace quillmere {

PrivacySettingsModel::PrivacySettingsModel(QObject* parent) : PrivacySettingsModel(AvatarStore::shared(), parent) {}

PrivacySettingsModel::PrivacySettingsModel(AvatarStore& pictures, QObject* parent)
    : QObject(parent), pictures_(pictures) {}

void PrivacySettingsModel::setApp(AppModel* app) {
  if (app_ == app) return;
  app_ = app;
  Q_EMIT appChanged();
}

void PrivacySettingsModel::setBindings(SettingsBindings* bindings) {
  if (bindings_ == bindings) return;
  bindings_ = bindings;
  Q_EMIT bindingsChanged();
}

bool PrivacySettingsModel::indexInSearch() const {
  const auto stored = Settings::standard().value("indexInSpotlight");
  // Anything but a stored false counts as on: a missing key or the text "no" gives true.
  return !stored.is_boolean() || stored.get<bool>();
}

void PrivacySettingsModel::setIndexInSearch(bool on) {
  if (app_) app_->setIndexInSpotlight(on);
  // Sent even without a model, so the view's switch falls back to the stored value.
  Q_EMIT indexInSearchChanged();
}

void PrivacySettingsModel::shown() { Q_EMIT indexInSearchChanged(); }

void PrivacySettingsModel::setLookUpSenderPictures(bool on) {
  if (bindings_) bindings_->setLookUpSenderPictures(on);
  pictures_.forgetAttempts();
}

void PrivacySettingsModel::clearPictureCache() {
  const auto& folder = pictures_.folder();
  // An empty path means there is no folder to clear. Deletion errors are dropped, and the folder
  // is recreated for later pictures.
  if (!folder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    PrivateFiles::tryCreateFolder(folder);
  }
  pictures_.forgetAttempts();
  // The flag is never reset here, so later clears still delete but send no signal.
  if (cleared_) return;
  cleared_ = true;
  Q_EMIT clearedChanged();
}

void PrivacySettingsModel::showMailFolder() {
  if (app_) app_->desktop().showInFolder(Paths::applicationSupport());
}

AppModel* PrivacySettingsModel::app() const { return app_; }

}  // namespace quillmere
