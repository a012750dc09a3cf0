#pragma once

// The views' QML files as the application loads them from its resources,
// for tests that read every view's source for a habit the views keep.

#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <utility>

namespace quillmere {

// Each QML file's resource path and text.
inline QList<std::pair<QString, QString>> viewSources() {
  QList<std::pair<QString, QString>> sources;
  QDirIterator it(QStringLiteral(":/qt/qml/Quillmere"), {QStringLiteral("*.qml")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      ADD_FAILURE() << "couldn't read " << path.toStdString();
      continue;
    }
    sources.append({path, QString::fromUtf8(file.readAll())});
  }
  return sources;
}

}  // namespace quillmere
