#pragma once

#include <QQuickImageProvider>

namespace quillmere {

// File-type icons of the desktop's icon theme for QML: "image://fileicon/
// <icon name>" (AttachmentTileText::iconName), drawn at the requested
// size. A name the theme lacks gives its generic type icon, then the
// generic data icon; Breeze stands in when the desktop names no theme.
class FileIconProvider : public QQuickImageProvider {
 public:
  static constexpr const char* kName = "fileicon";

  FileIconProvider();
  QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace quillmere
