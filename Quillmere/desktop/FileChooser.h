#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

namespace quillmere {

// Where the user picks files to attach: the desktop's file chooser, else the
// application's own. The models reach it only through this interface (the
// application installs the real one, tests a fake). Main thread only.
class FileChooser {
 public:
  enum class Outcome {
    chosen,     // the files the user picked
    cancelled,  // the user closed the chooser
    failed,     // no chooser could be shown
  };
  // Called once, on the main thread.
  using Done = std::function<void(Outcome outcome, std::vector<std::filesystem::path> files)>;
  // The files a chooser offers: a name and glob patterns, matched case for
  // case ("*.gguf"); no patterns: any file.
  struct Filter {
    QString name;
    QStringList patterns;
  };

  // What a caller says when the outcome is `failed`.
  static constexpr const char* kCannotShow = "Couldn't show a window to choose files.";

  virtual ~FileChooser() = default;

  // The installed chooser; null when none is (no chooser can be shown).
  static FileChooser* shared();
  // Makes `chooser` the shared one (not owned; null clears it).
  static void installShared(FileChooser* chooser);

  // Asks for any number of existing files (no folders) that `filter`
  // offers, under `title`, modal to the window that has the keyboard.
  virtual void chooseFiles(const QString& title, const Filter& filter, Done done) = 0;
};

}  // namespace quillmere
