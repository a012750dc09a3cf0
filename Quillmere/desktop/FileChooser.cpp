#include "desktop/FileChooser.h"

namespace quillmere {

namespace {
FileChooser*& installed() {
  static FileChooser* chooser = nullptr;
  return chooser;
}
}  // namespace

FileChooser* FileChooser::shared() { return installed(); }

void FileChooser::installShared(FileChooser* chooser) { installed() = chooser; }

}  // namespace quillmere
