/*
 * Turns the notices of one file system watcher, set on a file and on its folder, into a single
 * signal.
 */
#include "models/app/SettingsWatcher.h"

#include <system_error>

#include <QFileInfo>

#include "platform/PrivateFiles.h"

namespace quillmere {

SettingsWatcher::SettingsWatcher(const std::filesystem::path& file, QObject* parent) : QObject(parent) {
  std::error_code ignored;
  PrivateFiles::tryCreateFolder(file.parent_path());
  const auto path = QString::fromStdString(file.string());
  watcher_.addPath(QString::fromStdString(file.parent_path().string()));
  if (std::filesystem::exists(file, ignored)) watcher_.addPath(path);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this, path] {
    // QFileSystemWatcher drops a path once its file is removed, so the replacement is added here;
    // the files() test avoids adding it twice.
    if (!watcher_.files().contains(path) && QFileInfo::exists(path)) watcher_.addPath(path);
    Q_EMIT changed();
  });
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &SettingsWatcher::changed);
}

}  // namespace quillmere
