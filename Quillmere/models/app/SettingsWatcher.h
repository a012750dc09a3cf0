#pragma once

#include <filesystem>

#include <QFileSystemWatcher>
#include <QObject>

namespace quillmere {

// Tells when the settings file may have changed, whoever wrote it: this
// process or another. Writers replace the file whole (a new file renamed
// into place), so the folder is watched as well as the file, and the file is
// watched again after each replacement. Signals arrive from the event loop,
// a little after the write; a change may be told more than once. Main thread.
class SettingsWatcher : public QObject {
  Q_OBJECT

 public:
  // Watches `file`; its folder is created when missing, so that a file
  // written later is seen too.
  explicit SettingsWatcher(const std::filesystem::path& file, QObject* parent = nullptr);

 Q_SIGNALS:
  void changed();

 private:
  QFileSystemWatcher watcher_;
};

}  // namespace quillmere
