/*
 * Sorts a file for preview by trying Qt's image reader first and the MIME type second.
 */
#include "models/app/PreviewKind.h"

#include <QImageReader>
#include <QMimeDatabase>
#include <QString>

namespace quillmere {

PreviewKind previewKind(const std::filesystem::path& file) {
  const QString path = QString::fromStdString(file.string());
  QImageReader reader(path);
  // Before the type check, because an SVG also inherits text/plain.
  if (reader.canRead()) return PreviewKind::image;
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
  if (type.inherits(QStringLiteral("text/plain"))) return PreviewKind::text;
  return PreviewKind::none;
}

}  // namespace quillmere
