/*
 * Checks how the plugin lines of a qmldir become library paths. The first test feeds literal text
 * and a made-up module folder, so it touches no disk; the second reads the Qt it runs with and
 * needs the Qt Quick modules installed there.
 */
#include "views/design/QmlPlugins.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <algorithm>

namespace quillmere {
namespace {

TEST(QmlPluginsTest, TheLibrariesAQmldirNames) {
  struct Case {
    const char* what;
    const char* qmldir;
    QStringList files;
  } cases[] = {
      {"a plugin", "module QtQuick.Layouts\nlinktarget Qt6::qquicklayoutsplugin\nplugin qquicklayoutsplugin\n",
       {"/q/QtQuick/Layouts/libqquicklayoutsplugin.so"}},
      {"an optional one", "module QtQml.WorkerScript\noptional plugin workerscriptplugin\nclassname X\n",
       {"/q/QtQuick/Layouts/libworkerscriptplugin.so"}},
      {"in a folder of the module", "plugin  inner   ../lib\r\n", {"/q/QtQuick/lib/libinner.so"}},
      {"none", "module QtQuick.Window\ntypeinfo plugins.qmltypes\nimport QtQuick\n# plugin commented\n", {}},
      {"a plugin line without a name", "plugin\n", {}},
  };
  // In the folder case, simplified() drops the extra spaces and the carriage return, then "../lib"
  // climbs out of Layouts to give /q/QtQuick/lib.
  for (const auto& c : cases)
    EXPECT_EQ(qmlPluginFiles(QString::fromLatin1(c.qmldir), QStringLiteral("/q/QtQuick/Layouts")), c.files) << c.what;
}

// The modules' libraries are found where this Qt installed them: the
// controls and their style, the first window's heaviest imports, among them.
TEST(QmlPluginsTest, FindsTheInstalledLibraries) {
  const QStringList files = qmlPluginFilesAhead();
  // The paths come from qmldir text alone, so each is checked on disk; an empty list passes here
  // but fails below.
  for (const QString& file : files) EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  for (const char* name : {"/libqtquickcontrols2plugin.so", "/libqtquickcontrols2fusionstyleplugin.so",
                           "/libqquicklayoutsplugin.so"})
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const QString& f) { return f.endsWith(QLatin1String(name)); }))
        << name;
}

}  // namespace
}  // namespace quillmere
