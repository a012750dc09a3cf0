#include "views/design/QmlPlugins.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QPluginLoader>

#include <mutex>

#include "models/base/Background.h"

namespace quillmere {
namespace {

// The modules whose plugins the first window's imports load, the Fusion
// style's among them (the style Qt picks on this desktop).
constexpr const char* kModules[] = {
    "QtQuick/Controls",  "QtQuick/Controls/impl", "QtQuick/Controls/Basic", "QtQuick/Controls/Fusion",
    "QtQuick/Controls/Fusion/impl", "QtQuick/Templates", "QtQuick/Layouts", "QtQuick/Window", "QtQml/WorkerScript",
};

}  // namespace

QStringList qmlPluginFiles(const QString& qmldir, const QString& directory) {
  QStringList files;
  for (const QString& line : qmldir.split(QLatin1Char('\n'))) {
    QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty() && words.front() == QLatin1String("optional")) words.removeFirst();
    if (words.size() < 2 || words.front() != QLatin1String("plugin")) continue;
    // "plugin <name> [<path>]": the path, when given, is relative to the module.
    const QDir folder(words.size() > 2 ? QDir(directory).filePath(words[2]) : directory);
    files.append(QDir::cleanPath(folder.filePath(QStringLiteral("lib%1.so").arg(words[1]))));
  }
  return files;
}

QStringList qmlPluginFilesAhead() {
  const QDir imports(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
  QStringList files;
  for (const char* module : kModules) {
    const QString directory = imports.filePath(QLatin1String(module));
    QFile qmldir(QDir(directory).filePath(QStringLiteral("qmldir")));
    if (qmldir.open(QIODevice::ReadOnly)) files += qmlPluginFiles(QString::fromUtf8(qmldir.readAll()), directory);
  }
  return files;
}

void loadQmlPluginsAhead() {
  static std::once_flag started;
  std::call_once(started, [] {
    Background::start([] {
      for (const QString& file : qmlPluginFilesAhead()) {
        // Never unloaded: the library stays in after the loader ends, and
        // the engine's own loader of the same file finds it there.
        QPluginLoader loader(file);
        loader.load();
      }
    });
  });
}

}  // namespace quillmere
