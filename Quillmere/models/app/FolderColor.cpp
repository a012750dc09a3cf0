#include "models/app/FolderColor.h"

#include <QString>

namespace quillmere {

std::string title(FolderColor color) {
  std::string text(rawValue(color));
  text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

ColorPair colorPair(FolderColor color) {
  // Every case has a row in the palette's table.
  return *ThemePalette::folderColor(QString::fromUtf8(rawValue(color).data(), rawValue(color).size()));
}

}  // namespace quillmere
