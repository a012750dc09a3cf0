#pragma once

#include <QString>
#include <QStringList>

namespace quillmere {

// Loads the libraries of the Qt Quick modules the views import (controls,
// their style, layouts, templates, window) on a thread of their own, once
// per process. The first view otherwise loads and relocates each of them on
// the main thread as its imports are resolved (about a tenth of the first
// sidebar's work); the engine finds them loaded and only registers their
// types. A library that is missing is left for the engine to report.
// Main thread; call as early as the start allows.
void loadQmlPluginsAhead();

// The plugin libraries that `qmldir` (a module's qmldir file) names, as
// paths in `directory`, the module's folder. Any thread.
QStringList qmlPluginFiles(const QString& qmldir, const QString& directory);

// The libraries loadQmlPluginsAhead loads: those of the modules it knows
// that this Qt has installed. Reads the modules' qmldir files; any thread.
QStringList qmlPluginFilesAhead();

}  // namespace quillmere
